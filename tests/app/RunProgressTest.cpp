// A run's row progress: the controls take every value the importer reports, and repaint
// at a person's pace rather than once per report.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "AppTestSupport.h"
#include "ImportServerDataFormU.h"
#include "PacedRepaint.h"

namespace {

constexpr int kReports = 1000;

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

template <typename Widget>
Widget& Get(QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
}

// Unpaced, the label repaints at every report and the bar at every few; paced, both
// repaint when the first report comes and then never more than ten times a second.
TEST(RunProgress, TheWindowTakesEveryReportButRepaintsAtAPersonsPace) {
    apptest::EnsureApplication();
    TImportServerDataForm form;
    form.show();
    auto& bar = Get<QProgressBar>(form, "pbProgress");
    auto& label = Get<QLabel>(form, "lblProgress");
    QCoreApplication::processEvents();
    PaintCount barPaints(bar);
    PaintCount labelPaints(label);

    QElapsedTimer clock;
    clock.start();
    for (int position = 1; position <= kReports; ++position) {
        form.ImportProgress(position, kReports);
        ASSERT_EQ(bar.value(), position);
        ASSERT_EQ(bar.maximum(), kReports);
        ASSERT_EQ(label.text(), QStringLiteral("Progress %1/%2").arg(position).arg(kReports));
    }
    const qint64 allowed = clock.elapsed() / 100 + 2;
    EXPECT_GE(barPaints.count, 1);
    EXPECT_LE(barPaints.count, allowed);
    EXPECT_GE(labelPaints.count, 1);
    EXPECT_LE(labelPaints.count, allowed);
}

// What the program posts to itself arrives at every report; a timer, which needs a full
// pass of the event loop, fires within the next reports rather than after the run.
TEST(RunProgress, EachReportDeliversPostedEventsAndDueTimersSoon) {
    apptest::EnsureApplication();
    TImportServerDataForm form;
    form.show();
    QCoreApplication::processEvents();
    struct Counter : QObject {
        int events = 0;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            ++events;
            return true;
        }
    } counter;
    for (int position = 1; position <= 50; ++position) {
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        form.ImportProgress(position, 1000);
        ASSERT_EQ(counter.events, position);
    }

    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    for (int position = 51; !fired && !clock.hasExpired(5000); ++position) form.ImportProgress(position, 1000000);
    EXPECT_TRUE(fired);
}

// A value held back is painted when the controls resume, so the bar never stays at a
// stale position once the run is over.
TEST(RunProgress, ResumingPaintsTheValueHeldBack) {
    apptest::EnsureApplication();
    QProgressBar bar;
    bar.setRange(0, 10);
    bar.show();
    QCoreApplication::processEvents();
    PaintCount paints(bar);
    TPacedRepaint paced({&bar}, 60 * 60 * 1000);

    paced.Change([&] { bar.setValue(1); });
    QCoreApplication::processEvents();
    const int painted = paints.count;
    EXPECT_EQ(painted, 1);
    paced.Change([&] { bar.setValue(2); });
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, painted);

    paced.Resume();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, painted + 1);
    EXPECT_EQ(bar.value(), 2);
    // Resumed, a change repaints at once again.
    bar.setValue(3);
    EXPECT_EQ(paints.count, painted + 2);
}

}  // namespace
