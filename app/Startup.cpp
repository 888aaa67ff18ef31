#include "Startup.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <clocale>
#include <stdexcept>

#include "BuildInfo.h"
#include "ConnectionFormU.h"
#include "EditTextFormU.h"
#include "ImportServerDataFormU.h"

namespace {

TApplicationForms* running = nullptr;

// Windows' own platform plugin follows the system's dark setting only when asked to; a
// platform chosen by the user is left alone.
void AskToFollowSystemColourScheme() {
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:darkmode=2");
#endif
}

bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QPalette DarkPalette() {
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(42, 130, 218));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

// Where the platform reports a dark setting but the style paints with its own light
// colours (the native Windows styles do), the program switches to Fusion, which paints
// with the palette it is given.
void FollowSystemColourScheme(QApplication& application) {
    if (!IsDark(QGuiApplication::palette())) return;
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0) return;
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(DarkPalette());
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    AskToFollowSystemColourScheme();
    auto application = std::make_unique<QApplication>(argc, argv);
    // On Unix the application object adopts the user's locale for the C library, and
    // under a comma-decimal one every number the library reads or writes as text would
    // change meaning. What the program shows is formatted by Qt, which needs no C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tabulon"));
    QApplication::setApplicationVersion(BuildVersion());
    FollowSystemColourScheme(*application);
    return application;
}

TApplicationForms::TApplicationForms() {
    if (running != nullptr) throw std::logic_error("The program's forms exist already");
    mainForm_ = std::make_unique<TImportServerDataForm>();
    connectionForm_ = std::make_unique<TConnectionForm>();
    editTextForm_ = std::make_unique<TEditTextForm>();
    running = this;
}

TApplicationForms::~TApplicationForms() {
    running = nullptr;
    editTextForm_.reset();
    connectionForm_.reset();
    mainForm_.reset();
}

TConnectionForm& ConnectionForm() {
    if (running == nullptr) throw std::logic_error("The program's forms do not exist");
    return *running->connectionForm_;
}

TEditTextForm& EditTextForm() {
    if (running == nullptr) throw std::logic_error("The program's forms do not exist");
    return *running->editTextForm_;
}

int RunApplication(int& argc, char** argv) {
    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    TApplicationForms forms;
    forms.MainForm().show();
    return QApplication::exec();
}
