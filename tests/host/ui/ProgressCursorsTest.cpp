// Progress bars and cursors report what they show; mouse events reach a
// widget's handler by their kind.
#include "Cursors.h"
#include "MouseEvents.h"
#include "Progress.h"

#include "ExtrasTestSupport.h"

namespace {

// Drives progress bars, cursors and mouse events and compares what they did with expected lists.
// The progress and cursor tests read the events that the host recorded, in order, so a missing,
// doubled or misplaced event shows up. The mouse test uses a handler of its own, which notes the
// methods called and keeps a copy of the last event.
class ProgressCursorsTest : public UIExtrasTest {
protected:
    // Turns each event into one line: its kind, then its position and its text where it has them,
    // as in "step 1" or "text Updating".
    static std::vector<std::string> ProgressSteps() {
        std::vector<std::string> steps;
        for (const UIEvent& e : EventsOf("progress")) {
            std::string line = TextOf(e, "what");
            if (e.Find("position")) line += " " + std::to_string(NumberOf(e, "position"));
            if (e.Find("text")) line += " " + TextOf(e, "text");
            steps.push_back(line);
        }
        return steps;
    }
};

TEST_F(ProgressCursorsTest, AProgressBarReportsItsStepsAndItsEnd) {
    {
        // The inner block ends the bar's life before the checks, and its end brings the open count
        // back to 0 and adds "end 3".
        RangeProgressBar bar(PMString(""), 0, 3);
        EXPECT_EQ(1, HostProgress::CountOpenBars());
        for (int32 i = 1; i <= 3; ++i) {
            bar.SetTaskText(PMString("Updating"));
            bar.SetPosition(i);
        }
        bar.SetPosition(9);  // held at the maximum
        EXPECT_EQ(3, bar.GetPosition());
    }
    EXPECT_EQ(0, HostProgress::CountOpenBars());
    // The set to 9 is held at 3 but still reported, which is why "step 3" stands twice.
    EXPECT_EQ((std::vector<std::string>{"begin", "text Updating", "step 1", "text Updating", "step 2", "text Updating",
                                        "step 3", "step 3", "end 3"}),
              ProgressSteps());
    const UIEvent begin = EventsOf("progress").front();
    EXPECT_EQ(0, NumberOf(begin, "minimum"));
    EXPECT_EQ(3, NumberOf(begin, "maximum"));
}

TEST_F(ProgressCursorsTest, AnAbortedBarEndsOnceAndTakesNoMoreSteps) {
    // The range 5 to 1 becomes 5 to 5, so the bar ends at 5.
    RangeProgressBar bar(PMString("Saving"), 5, 1);  // a maximum below the minimum
    EXPECT_EQ(5, bar.GetMaximum());
    bar.Abort();
    bar.SetPosition(5);
    bar.Abort();
    EXPECT_TRUE(bar.WasAborted());
    // The bar is still alive here, so "end 5" comes from the first Abort; the later step and the
    // second Abort add nothing.
    EXPECT_EQ((std::vector<std::string>{"begin", "end 5"}), ProgressSteps());
    EXPECT_TRUE(EventsOf("progress").back().Find("aborted")->flag);
}

TEST_F(ProgressCursorsTest, NestedWaitCursorsShowOnceAndRestoreTheCursorBefore) {
    // A cursor other than the arrow is set first, to tell restoring the cursor before from going
    // back to the default.
    HostCursors::SetCursor(kIBeamCursor);
    {
        AcquireWaitCursor outer;
        EXPECT_EQ(kWaitCursor, HostCursors::GetCursor());
        {
            AcquireWaitCursor inner;
            EXPECT_EQ(2, HostCursors::CountWaitCursors());
        }
        EXPECT_EQ(kWaitCursor, HostCursors::GetCursor());
    }
    EXPECT_EQ(kIBeamCursor, HostCursors::GetCursor());
    EXPECT_EQ(0, HostCursors::CountWaitCursors());
    std::vector<std::string> shown;
    for (const UIEvent& e : EventsOf("cursor")) shown.push_back(TextOf(e, "cursor"));
    // The inner wait cursor adds no event, neither when it starts nor when it ends.
    EXPECT_EQ((std::vector<std::string>{"ibeam", "wait", "ibeam"}), shown);
}

TEST_F(ProgressCursorsTest, AnUnknownCursorIsIgnored) {
    HostCursors::SetCursor(static_cast<CursorKind>(99));
    EXPECT_EQ(kArrowCursor, HostCursors::GetCursor());
    EXPECT_TRUE(EventsOf("cursor").empty());
}

// A handler that records what it was called for and handles left clicks.
class RecordingHandler : public CEventHandler {
public:
    explicit RecordingHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    bool16 LButtonDn(IEvent* e) override {
        calls.push_back("ldown");
        // The event is copied, so the test can read it after the call has returned.
        last = *e;
        return kTrue;
    }
    bool16 MouseWheel(IEvent* e) override {
        calls.push_back("wheel");
        last = *e;
        return CEventHandler::MouseWheel(e);
    }
    std::vector<std::string> calls;
    IEvent last{IEvent::kLButtonUp, PMPoint()};
};

TEST_F(ProgressCursorsTest, EventsReachTheHandlerMethodOfTheirKind) {
    RecordingHandler handler(nil);
    IEvent click(IEvent::kLButtonDn, PMPoint(3, 4), kShiftKey | kCommandKey);
    EXPECT_TRUE(HostMouse::CallHandler(&handler, click));
    EXPECT_TRUE(handler.last.ShiftKeyDown());
    EXPECT_TRUE(handler.last.CmdKeyDown());
    EXPECT_FALSE(handler.last.OptionAltKeyDown());
    EXPECT_EQ(PMPoint(3, 4), handler.last.GetLocation());

    IEvent wheel = IEvent::MakeWheel(PMPoint(0, 0), 0, 1, kTrue);
    EXPECT_FALSE(HostMouse::CallHandler(&handler, wheel));  // the base leaves it unhandled
    EXPECT_TRUE(handler.last.IsLargerStep());
    EXPECT_EQ(1, handler.last.GetWheelDeltaY());

    // The handler overrides none of these, so the base answers false and the list of calls stays
    // at two.
    for (IEvent::EventType t :
         {IEvent::kLButtonUp, IEvent::kRButtonDn, IEvent::kRButtonUp, IEvent::kDoubleClick, IEvent::kMouseDrag}) {
        IEvent e(t, PMPoint());
        EXPECT_FALSE(HostMouse::CallHandler(&handler, e)) << IEvent::GetTypeName(t);
    }
    EXPECT_EQ((std::vector<std::string>{"ldown", "wheel"}), handler.calls);
    EXPECT_EQ(2, IEvent(IEvent::kDoubleClick, PMPoint()).GetClickCount());
    // With no handler there is nobody to take the click, and the answer is false.
    EXPECT_FALSE(HostMouse::SendEvent(nil, click));
}

}  // namespace
