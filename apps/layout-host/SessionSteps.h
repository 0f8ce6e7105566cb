// The steps of a session script, one row each: the step's kind, its word in
// the script, its arguments as the usage shows them, and the shapes of
// those arguments (SessionArg). The reader (SessionScript.cpp) parses by
// the shapes; the runner (SessionCommand.cpp) has one Run<Kind> function per
// row. A new step is a new row here and its Run<Kind>.
//
// Argument shapes: Id (a hex number or a name of the resource file),
// Number (a whole number, 0 or more), Flag (0 or 1), Text (the rest, or a
// quoted text), File (a word or a quoted text, taken relative to the
// script's folder), OptWord (an optional word or quoted text), Pairs
// (LABEL=VALUE words, at least one), Dump (session|panel PANEL|menu|
// document|layout, and tree TREE), Dialog (STEP; STEP; ... with the rows of
// ZX_DIALOG_STEPS).
#pragma once

#define ZX_SESSION_STEPS(X)                                           \
    X(Start, "start", "")                                             \
    X(Quit, "quit", "")                                               \
    X(Restart, "restart", "")                                         \
    X(Menu, "menu", "ACTION", Id)                                     \
    X(Press, "press", "WIDGET", Id)                                   \
    X(Type, "type", "WIDGET TEXT", Id, Text)                          \
    X(Choose, "choose", "WIDGET INDEX", Id, Number)                   \
    X(Tick, "tick", "WIDGET 0|1", Id, Flag)                           \
    X(Show, "show", "PANEL", Id)                                      \
    X(Hide, "hide", "PANEL", Id)                                      \
    X(Resize, "resize", "PANEL W H", Id, Number, Number)              \
    X(Answer, "answer", "BUTTON", Number)                             \
    X(Dialog, "dialog", "VIEW STEP; STEP; ...", Id, Dialog)           \
    X(NewDocument, "new-document", "[MASTER]", OptWord)               \
    X(Open, "open", "FILE", File)                                     \
    X(Save, "save", "FILE", File)                                     \
    X(Close, "close", "")                                             \
    X(Page, "page", "N", Number)                                      \
    X(SelectItems, "select-items", "LABEL=VALUE ...", Pairs)          \
    X(Deselect, "deselect", "")                                       \
    X(SelectText, "select-text", "START LENGTH", Number, Number)      \
    X(Label, "label", "LABEL=VALUE ...", Pairs)                       \
    X(TextFrame, "text-frame", "X Y W H", Number, Number, Number, Number) \
    X(WriteText, "write-text", "TEXT", Text)                          \
    X(Duplicate, "duplicate", "")                                     \
    X(Copy, "copy", "")                                               \
    X(Paste, "paste", "")                                             \
    X(Dump, "dump", "session|panel PANEL|menu|document|layout|tree TREE", Dump) \
    X(Picture, "picture", "PANEL FILE.png", Id, File)                 \
    X(Select, "select", "TREE NODE", Id, Text)                        \
    X(Click, "click", "TREE NODE", Id, Text)                          \
    X(DoubleClick, "doubleclick", "TREE NODE", Id, Text)              \
    X(RightClick, "rightclick", "TREE NODE", Id, Text)                \
    X(Expand, "expand", "TREE NODE", Id, Text)                        \
    X(Collapse, "collapse", "TREE NODE", Id, Text)                    \
    X(RecordTreeCalls, "record-tree-calls", "0|1", Flag)              \
    X(Command, "command", "NAME [ARG ...]", Text)                     \
    X(Tip, "tip", "WIDGET", Id)                                       \
    X(Thumbnail, "thumbnail", "ACT MEDIAID", Text)                    \
    X(Wheel, "wheel", "PANEL|WIDGET DELTA [large]", Id, Text)         \
    X(Scroll, "scroll", "BAR VALUE|start|end|up|down|pageup|pagedown", Id, Text) \
    X(Drag, "drag", "FROM TO [modifier N]", Text)                     \
    X(PagePicture, "page-picture", "NAME", Text)

// What the user does inside a dialog (`dialog VIEW STEP; STEP; ...`).
#define ZX_DIALOG_STEPS(X)                          \
    X(Type, "type", "WIDGET TEXT", Id, Text)        \
    X(Choose, "choose", "WIDGET INDEX", Id, Number) \
    X(Tick, "tick", "WIDGET 0|1", Id, Flag)         \
    X(Row, "row", "WIDGET INDEX", Id, Number)       \
    X(Press, "press", "WIDGET", Id)                 \
    X(Ok, "ok", "")                                 \
    X(Cancel, "cancel", "")
