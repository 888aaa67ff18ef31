/*
 * Runs the connection dialog on a description the caller hands to ShowModalFor. FDbInfo points at
 * it only for the length of exec, and the methods that need it return early when it is null.
 * InfoToControls and ControlsToInfo copy values between the description and the controls. A user
 * choice of kind applies KindDefaults, and entering the database box reads the server's database
 * list. OK calls ConnectAndAccept, which either logs in to the web service or opens the server,
 * possibly offering to create a missing database first, and then records the attempt in the recent
 * list. The constructor renders the SVG pictures once, and the combo boxes and the recent list's
 * delegate hold references to those vectors.
 */
#include "ConnectionFormU.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QIcon>
#include <QPainter>
#include <QShowEvent>
#include <QSvgRenderer>
#include <algorithm>

#include "ConnectionFormDelegates.h"
#include "ConnectionKindDefaults.h"
#include "Dialogs.h"
#include "Guard.h"
#include "QdCatalog.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"
#include "QdDbConnectionInfos.h"
#include "QdHttp.h"
#include "QdServerKind.h"
#include "QdStringUtils.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "ui_ConnectionFormU.h"

// Resources of a static library are registered by hand (Qt's rule: from the global namespace).
static void RegisterConnectionFormResources() { Q_INIT_RESOURCE(ConnectionForm); }

namespace {

// Pictures are 24 by 24 logical pixels, the same as the delegates' item height.
constexpr int kPictureSize = 24;

// The two overloads let Text convert in either direction between std::string and QString.
QString Text(const std::string& text) { return QString::fromStdString(text); }
std::string Text(const QString& text) { return text.toStdString(); }

// The pixmap is rendered at the screen's device pixel ratio; at ratio 2 it is 48x48 physical
// pixels but still draws as 24 logical. The transparent fill keeps the SVG's uncovered areas
// see-through.
QPixmap RenderPicture(const QString& resource) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(kPictureSize, kPictureSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, kPictureSize, kPictureSize));
    return pixmap;
}

// Files are named prefix, index and ".svg", for example ":/connection/kind-0.svg" up to
// "kind-6.svg" for count 7, so a picture's position in the vector equals its file number.
std::vector<QPixmap> RenderPictures(const QString& prefix, int count) {
    std::vector<QPixmap> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(RenderPicture(prefix + QString::number(i) + ".svg"));
    return pictures;
}

// Icons are set only up to the shorter of the item count and the picture count. The delegate is
// parented to the box and keeps a reference to `pictures`, so callers pass the form's member
// vectors.
void ShowPicturesInBox(QComboBox& box, const std::vector<QPixmap>& pictures) {
    for (int i = 0; i < box.count() && i < static_cast<int>(pictures.size()); ++i)
        box.setItemIcon(i, QIcon(pictures[i]));
    box.setIconSize(QSize(kPictureSize, kPictureSize));
    box.setItemDelegate(new TPictureItemDelegate(pictures, &box));
}

// A box that is not editable has no completer, so it is skipped. Inline completion writes the rest
// of a matching name into the edit text.
void CompleteInline(QComboBox& box) {
    if (QCompleter* completer = box.completer()) completer->setCompletionMode(QCompleter::InlineCompletion);
}

// The comparison goes through QString and ignores case, so a listed "SALES" matches a typed
// "Sales".
bool ListHoldsIgnoringCase(const TStringList& names, const std::string& name) {
    const QString wanted = Text(name);
    return std::any_of(names.begin(), names.end(), [&](const std::string& listed) {
        return Text(listed).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

// What reading a server's database list depends on.
std::string ListingSettings(const TQdDbConnectionInfo& info) {
    // The fields are joined with newlines, so equal settings give equal strings. The database name
    // is left out, so changing only the database does not count as new settings for listing.
    return std::to_string(info.DbType()) + '\n' + std::to_string(info.DbEngineType()) + '\n' + info.Server() + '\n' +
           std::to_string(info.Port()) + '\n' + info.Username() + '\n' + info.Password();
}

}  // namespace

TConnectionForm::TConnectionForm(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TConnectionForm>()),
      FRecentConnections(std::make_unique<TQdDbConnectionInfos>(true)) {
    // setupUi must run before anything touches the `ui` widgets.
    ui->setupUi(this);
    // The pictures must exist before the boxes and the recent list are given delegates, because
    // the delegates keep references to these vectors.
    LoadPictures();
    FRecentFileName = RecentConnectionsFileName();
    FEarlierRecentFileName = EarlierRecentConnectionsFileName();

    ShowPicturesInBox(*ui->cmbDatabaseType, FTypeImages);
    ShowPicturesInBox(*ui->cmbDbEngine, FEngineImages);
    // The recent list shares the kind pictures, indexed by each entry's stored kind number.
    ui->lstRecentConnections->setItemDelegate(new TRecentItemDelegate(FTypeImages, ui->lstRecentConnections));
    ui->btnOpenDatabase->setIcon(QIcon(RenderPicture(QStringLiteral(":/connection/folder.svg"))));
    CompleteInline(*ui->cmbServerName);
    CompleteInline(*ui->cmbDatabase);
    // The clear label is drawn in the highlight colour. Its clicks arrive through eventFilter,
    // because a QLabel has no clicked signal.
    QPalette clearPalette = ui->lblClearRecent->palette();
    clearPalette.setColor(QPalette::WindowText, clearPalette.color(QPalette::Highlight));
    ui->lblClearRecent->setPalette(clearPalette);

    // Both widgets are handled in eventFilter: the database box on focus-in and the label on mouse
    // release.
    ui->cmbDatabase->installEventFilter(this);
    ui->lblClearRecent->installEventFilter(this);
    connect(ui->btnAccept, &QPushButton::clicked, this, Guarded(this, &TConnectionForm::btnAcceptClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TConnectionForm::btnCancelClick));
    // `activated` fires only on a user's choice, not on setCurrentIndex, so InfoToControls loading
    // a description does not overwrite its port and login with the kind's defaults.
    connect(ui->cmbDatabaseType, &QComboBox::activated, this,
            [this] { RunGuarded([this] { cmbDatabaseTypeChange(); }); });
    connect(ui->btnOpenDatabase, &QToolButton::clicked, this, Guarded(this, &TConnectionForm::btnOpenDatabaseClick));
    connect(ui->lstRecentConnections, &QListWidget::itemClicked, this,
            [this] { RunGuarded([this] { lstRecentConnectionsClick(); }); });
    connect(ui->lstRecentConnections, &QListWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { lstRecentConnectionsDblClick(); }); });
    connect(ui->lstRecentConnections, &QWidget::customContextMenuRequested, this,
            Guarded(this, &TConnectionForm::lstRecentConnectionsContextMenu));
    connect(ui->mitDelete, &QAction::triggered, this, [this] { RunGuarded([this] { mitDeleteClick(); }); });

    // A fixed dialog, as large as all its fields need; fields a kind hides leave room.
    layout()->activate();
    // The size is computed while every field is still visible, so later hiding never needs a
    // larger dialog.
    setFixedSize(sizeHint());
}

TConnectionForm::~TConnectionForm() = default;

void TConnectionForm::LoadPictures() {
    // The resources must be registered before the first picture is rendered from them.
    RegisterConnectionFormResources();
    // Seven kind pictures are rendered, one for each row of the kind defaults table, and two
    // engine pictures.
    FTypeImages = RenderPictures(QStringLiteral(":/connection/kind-"), 7);
    FEngineImages = RenderPictures(QStringLiteral(":/connection/engine-"), 2);
}

// Clearing FFailedListing lets each showing try the database list afresh. Resetting FDbInfo after
// exec makes later calls return early instead of touching a description the dialog no longer
// edits.
int TConnectionForm::ShowModalFor(TQdDbConnectionInfo& info) {
    FDbInfo = &info;
    FFailedListing.clear();
    InfoToControls();
    const int result = exec();
    FDbInfo = nullptr;
    return result;
}

// The IsKnownKind check comes before indexing, so an unknown kind number also yields a null
// pixmap.
QPixmap TConnectionForm::GetTypeImage(const TQdDbConnectionInfo& info) const {
    // A web service is no server kind of its own: its side shows no picture.
    if (!IsKnownKind(info.DbType()) || ServerKindOf(info.DbType()).connection.throughWebService) return {};
    return FTypeImages[info.DbType()];
}

void TConnectionForm::InfoToControls() {
    if (FDbInfo == nullptr) return;
    ui->cmbDbEngine->setCurrentIndex(FDbInfo->DbEngineType());
    ui->cmbDatabaseType->setCurrentIndex(FDbInfo->DbType());
    ui->cmbServerName->setEditText(Text(FDbInfo->Server()));
    ui->cmbDatabase->setEditText(Text(FDbInfo->Database()));
    ui->txtUserName->setText(Text(FDbInfo->Username()));
    ui->txtPassword->setText(Text(FDbInfo->Password()));
    ui->txtPort->setValue(FDbInfo->Port());
    ui->txtWebServiceURL->setText(Text(FDbInfo->WebServiceURL()));
    ui->txtWebServiceURL->setEnabled(ServerKindOf(FDbInfo->DbType()).connection.throughWebService);
}

void TConnectionForm::ControlsToInfo() {
    if (FDbInfo == nullptr) return;
    // The kind box's index is used directly as the TQdDatabaseType value, so the box's items must
    // stay in the enum's order.
    const auto kind = static_cast<TQdDatabaseType>(ui->cmbDatabaseType->currentIndex());
    FDbInfo->SetDbType(kind);
    FDbInfo->SetServer(Text(ui->cmbServerName->currentText()));
    FDbInfo->SetPort(ui->txtPort->value());
    FDbInfo->SetDatabase(Text(ui->cmbDatabase->currentText()));
    if (ServerKindOf(kind).connection.throughWebService) {
        // "WebService" is the kind's default schema: marked as one, it goes when the
        // description later changes to another kind.
        FDbInfo->SetSchema({});
        FDbInfo->SetDefaultSchema();
    }
    FDbInfo->SetUsername(Text(ui->txtUserName->text()));
    FDbInfo->SetPassword(Text(ui->txtPassword->text()));
    FDbInfo->SetDbEngineType(static_cast<TQdDatabaseEngineType>(ui->cmbDbEngine->currentIndex()));
    FDbInfo->SetWebServiceURL(Text(ui->txtWebServiceURL->text()));
}

void TConnectionForm::ConnectAndAccept() {
    if (FDbInfo == nullptr) return;
    const auto kind = static_cast<TQdDatabaseType>(ui->cmbDatabaseType->currentIndex());
    const bool webService = ServerKindOf(kind).connection.throughWebService;
    // A None result leaves the dialog open for the user to correct the fields.
    CloseWith(webService ? LogInToWebService() : ConnectToServer());
}

TConnectionForm::TModalResult TConnectionForm::LogInToWebService() {
    ControlsToInfo();
    try {
        // A failed token request shows a message and returns Cancel, which closes the dialog as
        // rejected.
        FDbInfo->SetWebServiceToken(TQdHttpUtils::RequestToken(*FDbInfo));
    } catch (const std::exception&) {
        Dialogs().ShowMessage(QStringLiteral("Unable to connect/login to the given WebServiceURL"));
        return TModalResult::Cancel;
    }
    try {
        FDbInfo->SetWebServiceDbType(TQdHttpUtils::RequestDatabaseType(*FDbInfo));
    } catch (const std::exception&) {
        // The kind behind the service is a detail the login does not depend on.
    }
    return TModalResult::OK;
}

TConnectionForm::TModalResult TConnectionForm::ConnectToServer() {
    // The port message is only shown; the attempt still goes on.
    if (!IsInteger(Text(ui->txtPort->cleanText()))) Dialogs().ShowMessage(QStringLiteral("Port must be a number"));
    std::string errorText;
    TModalResult result = TModalResult::None;
    // The description is closed first so that Open uses the settings just copied from the
    // controls.
    if (FDbInfo->Connected()) FDbInfo->Close();
    ControlsToInfo();
    try {
        // The list serves only to offer creating a missing database: a kind on which none
        // can be created is not asked for it.
        if (ServerKindOf(FDbInfo->DbType()).databases.creation != TQdDatabaseCreation::None) {
            // The typed name is kept because OfferToCreateDatabase may point the description at
            // another database; it is restored after the check.
            const std::string typed = Text(ui->cmbDatabase->currentText());
            std::string listingFailure;
            const std::unique_ptr<TStringList> names = GetCatalogNames(*FDbInfo, &listingFailure);
            // A list that could not be read says nothing about the database: no creation
            // is offered, and opening tells the user what is wrong.
            if (listingFailure.empty() && !ListHoldsIgnoringCase(*names, FDbInfo->Database()))
                OfferToCreateDatabase(std::vector<std::string>(names->begin(), names->end()));
            FDbInfo->SetDatabase(typed);
        }
        FDbInfo->Open();
        result = TModalResult::OK;
    } catch (const std::exception& failure) {
        result = TModalResult::Cancel;
        // An exception with an empty message is reported as "Unknown error", so errorText is never
        // empty after a failure.
        errorText = *failure.what() != '\0' ? failure.what() : "Unknown error";
        Dialogs().ShowMessage(Text(errorText));
    }
    try {
        // The attempt is remembered whether opening worked or failed.
        AddRecentConnection();
    } catch (...) {
        // Not being remembered does not undo the attempt: the dialog ends as it stood.
        ReportFailure(std::current_exception());
        return result;
    }
    // After a failure a second message is shown and None keeps the dialog open. The Cancel set in
    // the catch is returned only when remembering the attempt threw.
    if (errorText.empty()) return TModalResult::OK;
    Dialogs().ShowMessage(QStringLiteral("Error connecting to server/database\r\n") + Text(errorText));
    return TModalResult::None;
}

void TConnectionForm::OfferToCreateDatabase(const std::vector<std::string>& listedNames) {
    const std::string typed = Text(ui->cmbDatabase->currentText());
    const QString question =
        '"' + Text(FDbInfo->Database()) + '"' + QStringLiteral(" doesn't exsit. Would you like to create it?");
    if (Dialogs().Confirm(QStringLiteral("Info"), question)) {
        // The creation reaches the server through a database that exists.
        FDbInfo->SetDatabase(listedNames.empty() ? typed : listedNames.front());
        TQdDatabaseCloner(*FDbInfo, typed).CreateDatabase();
    } else if (ServerKindOf(FDbInfo->DbType()).connection.databaseIsLocalFile) {
        // Opening would either fail or, with another client, create the file after all.
        throw EDatabaseError("The SQLite database file \"" + typed + "\" does not exist");
    }
}

// None neither accepts nor rejects, so the dialog stays on screen.
void TConnectionForm::CloseWith(TModalResult result) {
    if (result == TModalResult::OK)
        accept();
    else if (result == TModalResult::Cancel)
        reject();
}

void TConnectionForm::btnAcceptClick() { ConnectAndAccept(); }

void TConnectionForm::btnCancelClick() { reject(); }

void TConnectionForm::cmbDatabaseTypeChange() {
    // The form first resets to a neutral layout: fields shown, engine enabled at deSqlDB, port
    // enabled. A kind without defaults (null) keeps that layout.
    ui->cmbDatabase->clear();
    ui->cmbDatabase->clearEditText();
    ShowKindLayout(true, false);
    ui->cmbDbEngine->setEnabled(true);
    ui->cmbDbEngine->setCurrentIndex(deSqlDB);
    const auto kind = static_cast<TQdDatabaseType>(ui->cmbDatabaseType->currentIndex());
    const bool webService = ServerKindOf(kind).connection.throughWebService;
    ui->lblWebServiceURL->setEnabled(webService);
    ui->txtWebServiceURL->setEnabled(webService);
    ui->lblPort->setEnabled(true);
    ui->txtPort->setEnabled(true);

    const TConnectionKindDefaults* defaults = KindDefaults(kind);
    if (defaults == nullptr) return;
    // An unset optional leaves the control as it is; SQLite keeps whatever port and user name were
    // there.
    if (defaults->port) ui->txtPort->setValue(*defaults->port);
    if (defaults->userName) ui->txtUserName->setText(*defaults->userName);
    if (defaults->clearsPassword) ui->txtPassword->clear();
    ui->cmbDbEngine->setCurrentIndex(defaults->engine);
    ui->cmbDbEngine->setEnabled(!defaults->engineFixed);
    ShowKindLayout(defaults->serverFieldsShown, defaults->databaseNarrowed);
    // The web-service kind disables the port, because it is reached through the address.
    if (defaults->webServiceAddress) {
        ui->lblPort->setEnabled(false);
        ui->txtPort->setEnabled(false);
    }
}

// The wide database box covers the file button, so the button shows only beside a
// narrowed box.
void TConnectionForm::ShowKindLayout(bool serverFieldsShown, bool databaseNarrowed) {
    // The widget names are taken as they stand from the form.
    const std::initializer_list<QWidget*> serverFields = {ui->lblSever, ui->cmbServerName, ui->lblPort,
                                                          ui->txtPort,  ui->lblUseraname,  ui->txtUserName};
    for (QWidget* field : serverFields) field->setVisible(serverFieldsShown);
    ui->btnOpenDatabase->setVisible(databaseNarrowed);
}

void TConnectionForm::cmbDatabaseEnter() {
    if (FDbInfo == nullptr) return;
    // What the user typed stays: entering the box only offers the server's databases.
    const QString typed = ui->cmbDatabase->currentText();
    if (FDbInfo->Connected()) FDbInfo->Close();
    ControlsToInfo();
    const std::string settings = ListingSettings(*FDbInfo);
    // A repeat of settings that failed before returns silently. FFailedListing is cleared on
    // success and by ShowModalFor.
    if (settings == FFailedListing) return;  // told once already; OK tries again
    // Marking before the listing means a failure leaves the mark in place, while a success clears
    // it.
    FFailedListing = settings;
    std::string failure;
    const std::unique_ptr<TStringList> names = GetCatalogNames(*FDbInfo, &failure);
    // The failure leaves the box's previous items and text untouched.
    if (!failure.empty()) throw EDatabaseError(failure);
    FFailedListing.clear();
    ui->cmbDatabase->clear();
    for (const std::string& name : *names) ui->cmbDatabase->addItem(Text(name));
    ui->cmbDatabase->setEditText(typed);
}

void TConnectionForm::btnOpenDatabaseClick() {
    // The filter is passed in the "description|pattern" form that Dialogs takes; cancelling gives
    // an empty name and changes nothing.
    const QString fileName = Dialogs().OpenFileName(QStringLiteral("Any File (*.*)|*.*"));
    if (!fileName.isEmpty()) ui->cmbDatabase->setEditText(fileName);
}

void TConnectionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, so only the dialog's own showings reload the recent list.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

bool TConnectionForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->cmbDatabase && event->type() == QEvent::FocusIn) {
        // Focus coming back from the box's own list or from a message box is no entering.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only other focus reasons, such as a tab or a click, count as entering and start a
        // listing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            RunGuarded([this] { cmbDatabaseEnter(); });
    } else if (watched == ui->lblClearRecent && event->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { lblClearRecentClick(); });
    }
    // The event always goes on to QDialog, so the box and the label still get their normal
    // handling.
    return QDialog::eventFilter(watched, event);
}
