// The plug-in's small modal dialogs, through the host's dialog manager with
// the plug-in loaded: for each dialog, what it shows when it opens (the
// prefill, the choice lists, the check boxes and their enabled state), what
// OK gives back and what Cancel leaves (the failure value, every
// out-argument unchanged).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CaseName.h"
#include "MTGeneralEvents.h"
#include "RecordedUIEvents.h"
#include "ShellTestSupport.h"
#include "ZantrixID.h"

using nlohmann::json;

namespace {

// An out-argument as the caller leaves it before the call.
const char* const kUntouched = "untouched";

// For text that stands for user data: it is shown as it is and not looked up as a string key.
// Titles and labels are passed as plain literals instead, since those are keys.
PMString Text(const char* text) {
    PMString s(text);
    s.SetTranslatable(kFalse);
    return s;
}

std::string Out(const PMString& s) { return s.GetUTF8String(); }

// The text replaces what the field holds: typing 3 over a prefilled 1 gives 3, not 13.
DialogStep Type(const WidgetID& widget, const char* text) {
    DialogStep s;
    s.kind = DialogStep::kType;
    s.widget = widget;
    s.text = text;
    return s;
}
// The index counts from 0 over the entries as the drop-down shows them, so 2 picks the third.
DialogStep Choose(const WidgetID& widget, int32 index) {
    DialogStep s;
    s.kind = DialogStep::kChoose;
    s.widget = widget;
    s.number = index;
    return s;
}
// Here 1 ticks the box and 0 clears it. The dump of an opened dialog uses other numbers: 2 for a
// ticked box and 0 for a clear one.
DialogStep Tick(const WidgetID& widget, int32 on) {
    DialogStep s;
    s.kind = DialogStep::kTick;
    s.widget = widget;
    s.number = on;
    return s;
}
// Relies on a default-constructed step being OK, so a change of that default would alter what each
// script here does.
DialogStep OK() { return DialogStep(); }
DialogStep Cancel() {
    DialogStep s;
    s.kind = DialogStep::kCancel;
    return s;
}

// A widget as the opened dialog shows it: each given field of its dump.
struct Shown {
    uint32 widget;
    // Only the fields named here are compared; whatever else the dump says about the widget is
    // ignored.
    json fields;
};

// One dialog with its expected results. The test calls run twice, first ending with OK and then
// with Cancel, so run has to build its arguments anew each time and keep nothing between the
// calls.
struct DialogCase {
    const char* name;
    RsrcID view;
    // Runs the dialog once and gives its result and out-arguments as text.
    std::function<std::string()> run;
    // May be empty, in which case the test checks the results but no widget.
    std::vector<Shown> shown;
    // Played before Cancel as well, so that Cancel has edits to throw away.
    std::vector<DialogStep> okSteps;  // what the user does before OK
    std::string afterOK;
    std::string afterCancel;
};

// Gives an ID the form it has in the dump, with capital hex digits and no padding, since the
// widgets are matched by comparing these strings. The longest result, 0x and eight digits, fits
// the buffer easily.
std::string Hex(uint32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// Built on the first call, so the list exists when the instantiation below asks for it, whatever
// the order of static initialization. The run functions are only stored here; they are called in
// the test body, once the host has started.
const std::vector<DialogCase>& Cases() {
    static const std::vector<DialogCase> cases = {
        {"NumberOfCopies",
         256,
         [] {
             // The prefill of 1.0 is shown without decimals, and an untouched OK gives it back as
             // 1. Cancel gives -1.
             const PMReal n = MTGeneralEvents().DoNumEditBoxDialog("0x149700kMTDuplicateDialogTitleStringKey", 1.0,
                                                                   "0x149700kAmountStringKey");
             return std::to_string(static_cast<int>(n));
         },
         {{kMTNumberEditBoxWidgetID.Get(), {{"text", "1"}}},
          {kMTNumberLabelWidgetID.Get(), {{"text", "0x149700kAmountStringKey"}}}},
         {},
         "1",
         "-1"},
        {"NumberTyped",
         256,
         [] { return std::to_string(static_cast<int>(MTGeneralEvents().DoNumEditBoxDialog("t", 1.0, "l"))); },
         {},
         {Type(kMTNumberEditBoxWidgetID, "3")},
         "3",
         "-1"},
        {"FindText",
         252,
         [] {
             // Starts with a marker text, so the result after Cancel shows whether the dialog
             // wrote to it.
             PMString text(kUntouched);
             // The last argument picks the layout and has to equal the view of this case, because
             // the script is queued under that number.
             const bool16 ok =
                 MTGeneralEvents().DoEditBoxDialog("0x149700kIVFindButtonStringKey", Text("old"),
                                                   "0x149700kIVFindDialogLabelStringKey", Text("hint"), &text, 252);
             return std::to_string(ok) + " " + Out(text);
         },
         {{kMTEditBoxWidgetID.Get(), {{"text", "old"}}},
          {kMTEditBoxLabelWidgetID.Get(), {{"text", "0x149700kIVFindDialogLabelStringKey"}}},
          {kMTEditBoxHintWidgetID.Get(), {{"text", "hint"}}}},
         {Type(kMTEditBoxWidgetID, "catalogue")},
         "1 catalogue",
         "0 untouched"},
        {"FindTextWithoutOutArgument",
         252,
         [] { return std::to_string(MTGeneralEvents().DoEditBoxDialog("t", "", "l", "", nullptr, 252)); },
         {},
         {Type(kMTEditBoxWidgetID, "ignored")},
         "1",
         "0"},
        {"RenameShowsAKeyNameLiterally",
         277,
         [] {
             PMString name(kUntouched), display(kUntouched);
             // The second argument is the prefilled name, which happens to look like a string key.
             // It is passed without Text(), so the dialog itself has to mark it as not
             // translatable; the name then shows literally and comes back unchanged.
             const bool16 ok = MTGeneralEvents().DoRenameBoxDialog(
                 "0x149700kAddItemStringKey", "0x149700kAddItemStringKey", "0x149700kMTItemNameStringKey",
                 Text("Shown"), "0x149700kMTItemDisplayNameStringKey", &name, &display);
             return std::to_string(ok) + " " + Out(name) + " " + Out(display);
         },
         {{kMTEditBoxWidgetID.Get(), {{"text", "0x149700kAddItemStringKey"}, {"translatable", false}}},
          {kMTDisplayNameWidgetID.Get(), {{"text", "Shown"}}},
          {kMTEditBoxLabelWidgetID.Get(), {{"text", "0x149700kMTItemNameStringKey"}}},
          {kMTDisplayNameLabelWidgetID.Get(), {{"text", "0x149700kMTItemDisplayNameStringKey"}}}},
         {Type(kMTDisplayNameWidgetID, "New display")},
         "1 0x149700kAddItemStringKey New display",
         "0 untouched untouched"},
        {"LanguageChoice",
         251,
         [] {
             K2Vector<PMString> entries;
             for (const char* e : {"English", "Deutsch", "Nederlands"}) entries.push_back(PMString(e));
             PMString text(kUntouched);
             // The 1 is the entry selected at the start, Deutsch. After entry 2 is chosen, the
             // call returns the index and writes the entry's text, giving "2 Nederlands".
             const int32 index = MTGeneralEvents().DoDropDownDialog("0x149700kSelectLanguageStringKey", &entries, 1,
                                                                    "0x149700kLanguageStringKey", &text);
             return std::to_string(index) + " " + Out(text);
         },
         {{kMTDropDownWidgetID.Get(), {{"entries", {"English", "Deutsch", "Nederlands"}}, {"selected", 1}}},
          {kMTDropDownLabelWidgetID.Get(), {{"text", "0x149700kLanguageStringKey"}}}},
         {Choose(kMTDropDownWidgetID, 2)},
         "2 Nederlands",
         "-1 untouched"},
        {"MasterSnippet",
         264,
         [] {
             PMString name(kUntouched), display(kUntouched), third(kUntouched), fourth(kUntouched);
             // The third and fourth out-arguments are left alone even on OK, although values are
             // passed in for them; only the name and the display name are written.
             const bool16 ok = MTGeneralEvents().DoMasterSnippetEditBoxDialog(
                 "0x149700kMTAssignSnippetDialogTitleStringKey", Text("New master snippet"), Text("Shown"), "x", "y",
                 &name, &display, &third, &fourth);
             return std::to_string(ok) + " " + Out(name) + "/" + Out(display) + "/" + Out(third) + "/" + Out(fourth);
         },
         {{kMTItemNameWidgetID.Get(), {{"text", "New master snippet"}}},
          {kMTItemDisplayNameWidgetID.Get(), {{"text", "Shown"}}}},
         {Type(kMTItemNameWidgetID, "Header")},
         "1 Header/Shown/untouched/untouched",
         "0 untouched/untouched/untouched/untouched"},
        {"TextFrameWithTheFitBoxLocked",
         265,
         [] {
             short fit = 1;
             PMString name(kUntouched), display(kUntouched), flow(kUntouched), order(kUntouched);
             // The closing 1 locks the check box. It still shows the tick that fit asks for, state
             // 2, but is disabled, and fit stays 1 after OK.
             const bool16 ok = MTGeneralEvents().DoTextFrameEditBoxDialog(
                 "0x149700kMTChangeTextFrameDialog", Text("Body"), Text("Body text"), Text("Main"), Text("2"), fit,
                 &name, &display, &flow, &order, 1);
             return std::to_string(ok) + " " + std::to_string(fit) + " " + Out(name) + "/" + Out(display) + "/" +
                    Out(flow) + "/" + Out(order);
         },
         {{kMTItemNameWidgetID.Get(), {{"text", "Body"}}},
          {kMTItemDisplayNameWidgetID.Get(), {{"text", "Body text"}}},
          {kMTThirdTextWidgetID.Get(), {{"text", "Main"}}},
          {kMTFlowOrderWidgetID.Get(), {{"text", "2"}}},
          {kMTPropertyCheckBoxWidgetID.Get(), {{"state", 2}, {"enabled", false}}}},
         {Type(kMTFlowOrderWidgetID, "3")},
         "1 1 Body/Body text/Main/3",
         "0 1 untouched/untouched/untouched/untouched"},
        {"NewItemWithBranches",
         263,
         [] {
             PMString name(kUntouched), display(kUntouched), branch(kUntouched);
             // The choices come as one string of alternating IDs and names. The drop-down shows
             // only the names, Alpha and Beta, and the call gives back the ID: entry 1 yields b.
             const bool16 ok = MTGeneralEvents().DoCreateStaticTextDialog(
                 "0x149700kMTAddNewPageKey", "0x149700kAddItemStringKey", Text("Page"), "0x149700kMTBranchLabelKey",
                 Text("a|Alpha|b|Beta"), &name, &display, &branch);
             return std::to_string(ok) + " " + Out(name) + "/" + Out(display) + "/" + Out(branch);
         },
         {{kMTItemNameWidgetID.Get(), {{"text", "0x149700kAddItemStringKey"}, {"translatable", false}}},
          {kMTChoiceDropDownWidgetID.Get(), {{"entries", {"Alpha", "Beta"}}, {"selected", 0}}},
          {kMTChoiceLabelWidgetID.Get(), {{"text", "0x149700kMTBranchLabelKey"}}}},
         {Choose(kMTChoiceDropDownWidgetID, 1)},
         "1 0x149700kAddItemStringKey/Page/b",
         "0 untouched/untouched/untouched"},
        {"NewItemWithAnIDWithoutName",
         263,
         [] {
             PMString name(kUntouched), display(kUntouched), branch(kUntouched);
             // The last ID has no name after it and is left out, so the list holds just Alpha. It
             // is selected from the start, and OK without any step gives a.
             const bool16 ok = MTGeneralEvents().DoCreateStaticTextDialog("t", Text("Doc"), Text("Doc"), "l",
                                                                          Text("a|Alpha|b"), &name, &display, &branch);
             return std::to_string(ok) + " " + Out(branch);
         },
         {{kMTChoiceDropDownWidgetID.Get(), {{"entries", {"Alpha"}}, {"selected", 0}}}},
         {},
         "1 a",
         "0 untouched"},
        {"PageProperties",
         266,
         [] {
             PMString outs[7] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
             // Neither 0 nor 1, so a 7 after Cancel shows that the flag was not written, and the 0
             // after OK can only come from the cleared box.
             short flow = 7;
             // The box opens according to the 1 passed before the out-arguments, not according to
             // the flow variable, which serves for the result only.
             const bool16 ok = MTGeneralEvents().DoPageEditBoxDialog(
                 "0x149700kMTChangePageDialog", Text("P1"), Text("Page 1"), Text("A"), Text("Master"), Text("B"),
                 Text("Flow"), Text("s12"), 1, &outs[0], &outs[1], &outs[2], &outs[3], &outs[4], &outs[5], &outs[6],
                 flow);
             std::string r = std::to_string(ok) + " " + std::to_string(flow);
             for (const PMString& o : outs) r += " " + Out(o);
             return r;
         },
         {{kMTItemNameWidgetID.Get(), {{"text", "P1"}}},
          {kMTItemDisplayNameWidgetID.Get(), {{"text", "Page 1"}}},
          {kMTMasterPrefixWidgetID.Get(), {{"text", "A"}}},
          {kMTMasterBaseWidgetID.Get(), {{"text", "Master"}}},
          {kMTFlowMasterPrefixWidgetID.Get(), {{"text", "B"}}},
          {kMTFlowMasterBaseWidgetID.Get(), {{"text", "Flow"}}},
          {kMTSpreadIDWidgetID.Get(), {{"text", "s12"}}},
          {kMTFlowCheckBoxWidgetID.Get(), {{"state", 2}}}},
         {Tick(kMTFlowCheckBoxWidgetID, 0), Type(kMTMasterPrefixWidgetID, "C")},
         "1 0 P1 Page 1 C Master B Flow s12",
         "0 7 untouched untouched untouched untouched untouched untouched untouched"},
        {"DocumentRenumbering",
         268,
         [] {
             short renumber = 0;
             PMString name(kUntouched), display(kUntouched), start(kUntouched);
             // Here renumber is both the prefill and the result: 0 opens the box clear, and
             // ticking it turns the variable into 1.
             const bool16 ok =
                 MTGeneralEvents().DoDocEditBoxDialog("0x149700kMTRenumberPagesTitleStringKey", Text("Doc"),
                                                      Text("Document"), Text("5"), renumber, &name, &display, &start);
             return std::to_string(ok) + " " + std::to_string(renumber) + " " + Out(name) + "/" + Out(display) + "/" +
                    Out(start);
         },
         {{kMTThirdTextWidgetID.Get(), {{"text", "5"}}}, {kMTPropertyCheckBoxWidgetID.Get(), {{"state", 0}}}},
         {Tick(kMTPropertyCheckBoxWidgetID, 1), Type(kMTThirdTextWidgetID, "9")},
         "1 1 Doc/Document/9",
         "0 0 untouched/untouched/untouched"},
        {"SaveOptionsWithTheFirstLocked",
         273,
         [] {
             short frames = 1, content = 0;
             // The last two arguments lock one box each. With 1 and 0 the first is disabled and
             // keeps its tick, while the second can still be changed, so OK gives 1 for both.
             const bool16 ok = MTGeneralEvents().DoSaveItemDialog(
                 "0x149700kMTSaveItemTitleStringKey", "0x149700kMTSaveFrameStringKey",
                 "0x149700kMTSaveContentShortStringKey", frames, content, 1, 0);
             return std::to_string(ok) + " " + std::to_string(frames) + " " + std::to_string(content);
         },
         {{kMTSaveFirstCheckBoxWidgetID.Get(),
           {{"text", "0x149700kMTSaveFrameStringKey"}, {"state", 2}, {"enabled", false}}},
          {kMTSaveSecondCheckBoxWidgetID.Get(),
           {{"text", "0x149700kMTSaveContentShortStringKey"}, {"state", 0}, {"enabled", true}}}},
         {Tick(kMTSaveSecondCheckBoxWidgetID, 1)},
         "1 1 1",
         "0 1 0"},
        {"MergeItemPreselectsNoneForAnEmptyID",
         275,
         [] {
             PMString outs[5] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
             short child = 0, single = 1;
             // The scaling list alternates IDs and names. The empty ID preselects the first entry,
             // No scaling, and choosing entry 1 gives back its ID, fit.
             const bool16 ok = MTGeneralEvents().DoMergeItemDialog(
                 "0x149700kMTDialogTitleStringKey", Text("M"), Text("Merge"), "", Text("/a/b"), Text("Body"),
                 Text("None|No scaling|fit|Fit"), &outs[0], &outs[1], &outs[2], &outs[3], &outs[4], child, single);
             // The two flags are written without a space between them: 11 after OK, and 01 after
             // Cancel, which is what they were before the call.
             std::string r = std::to_string(ok) + " " + std::to_string(child) + std::to_string(single);
             for (const PMString& o : outs) r += " " + Out(o);
             return r;
         },
         {{kMTScalingDropDownWidgetID.Get(), {{"entries", {"No scaling", "Fit"}}, {"selected", 0}}},
          {kMTMergePathWidgetID.Get(), {{"text", "/a/b"}}},
          {kMTMergeFieldWidgetID.Get(), {{"text", "Body"}}},
          {kMTChildItemsCheckBoxWidgetID.Get(), {{"state", 0}}},
          {kMTSingleTableCheckBoxWidgetID.Get(), {{"state", 2}}}},
         {Choose(kMTScalingDropDownWidgetID, 1), Tick(kMTChildItemsCheckBoxWidgetID, 1)},
         "1 11 M Merge fit /a/b Body",
         "0 01 untouched untouched untouched untouched untouched"},
        {"MergeItemSelectsByTheNamePiece",
         275,
         [] {
             PMString id(kUntouched);
             short child = 0, single = 0;
             // Fit is the name of the second entry, not its ID, and still selects it; what comes
             // back is the ID, fit. The other out-arguments are null, which the dialog has to
             // accept.
             const bool16 ok = MTGeneralEvents().DoMergeItemDialog("t", Text("M"), Text("M"), Text("Fit"), Text(""),
                                                                   Text(""), Text("None|No scaling|fit|Fit"), nullptr,
                                                                   nullptr, &id, nullptr, nullptr, child, single);
             return std::to_string(ok) + " " + Out(id);
         },
         {{kMTScalingDropDownWidgetID.Get(), {{"selected", 1}}}},
         {},
         "1 fit",
         "0 untouched"},
        {"MergeItemWithAnUnknownIDSelectsNothing",
         275,
         [] {
             PMString id(kUntouched);
             short child = 0, single = 0;
             // An ID that matches no piece of the list leaves the drop-down without a selection,
             // -1. OK still succeeds, but with nothing chosen the out-argument is not written.
             const bool16 ok = MTGeneralEvents().DoMergeItemDialog("t", Text("M"), Text("M"), Text("stretch"), Text(""),
                                                                   Text(""), Text("None|No scaling|fit|Fit"), nullptr,
                                                                   nullptr, &id, nullptr, nullptr, child, single);
             return std::to_string(ok) + " " + Out(id);
         },
         {{kMTScalingDropDownWidgetID.Get(), {{"selected", -1}}}},
         {},
         "1 untouched",
         "0 untouched"},
    };
    return cases;
}

// Found by the test framework through the argument's type. It makes a failure report name the case
// instead of listing the raw bytes of the structure.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class GeneralDialogs : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started()) << host.Error();
        // The queued scripts and the event log are reached through static calls, not through this
        // fixture's host, so remains of an earlier test have to be cleared here.
        HostScriptedDialogs::Clear();
        HostUIEventLog::ClearEvents();
    }
    // Drops a script that was queued but not used up, for instance when an assertion ended the
    // test early.
    void TearDown() override { HostScriptedDialogs::Clear(); }

    // The one dialog-opened event of the run, as JSON.
    static json OpenedDialog() {
        json opened;
        int count = 0;
        for (const UIEvent& e : HostUIEventLog::GetEvents())
            if (e.GetKind() == "dialog-opened") {
                opened = json::parse(e.ToJSON());
                ++count;
            }
        // A later event would overwrite an earlier one, so the count is what shows that the dialog
        // opened exactly once.
        EXPECT_EQ(1, count);
        return opened;
    }

    ShellHost host;
};

TEST_P(GeneralDialogs, ShowsItsPrefillGivesBackOnOKAndLeavesEverythingOnCancel) {
    const DialogCase& c = GetParam();

    // A copy, because the case is shared and constant, and the closing step differs between the
    // two runs.
    std::vector<DialogStep> steps = c.okSteps;
    steps.push_back(OK());
    // The dialog is modal and the call returns only after it closes, so the answers have to be
    // queued before it opens.
    HostScriptedDialogs::Push(c.view, steps);
    EXPECT_EQ(c.afterOK, c.run());
    const json opened = OpenedDialog();
    EXPECT_EQ(c.view, opened.value("view", 0));
    for (const Shown& s : c.shown) {
        json widget;
        for (const json& w : opened["widgets"])
            if (w.value("id", "") == Hex(s.widget)) widget = w;
        // Catches a widget that is not in the opened dialog, which would otherwise show up as a
        // mismatch in each of its fields.
        ASSERT_FALSE(widget.is_null()) << Hex(s.widget);
        // A field that the dump lacks reads as null, which equals none of the expected values, so
        // it fails under its own name.
        for (const auto& f : s.fields.items())
            EXPECT_EQ(f.value(), widget.value(f.key(), json())) << Hex(s.widget) << " " << f.key();
    }

    // Cancel after the same acts: the failure value, nothing written.
    HostUIEventLog::ClearEvents();
    // The same edits are made again before Cancel. In the FindText case catalogue is typed once
    // more, yet the result has to be "0 untouched".
    steps = c.okSteps;
    steps.push_back(Cancel());
    HostScriptedDialogs::Push(c.view, steps);
    EXPECT_EQ(c.afterCancel, c.run());
}

// The name of a case becomes part of its test's name, so it has to be unique in the list and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Dialogs, GeneralDialogs, ::testing::ValuesIn(Cases()), CaseNameOf<&DialogCase::name>());

// A dialog whose layout is not declared is never opened: the failure value.
TEST(GeneralDialogsMissingLayout, GivesTheFailureValue) {
    ShellHost host;
    ASSERT_TRUE(host.Started()) << host.Error();
    PMString text(kUntouched);
    // No script is queued, since no dialog may open for this number. The call has to return false
    // without writing to its out-argument.
    EXPECT_FALSE(MTGeneralEvents().DoEditBoxDialog("t", "v", "l", "h", &text, 9999));
    EXPECT_EQ(kUntouched, Out(text));
}

}  // namespace
