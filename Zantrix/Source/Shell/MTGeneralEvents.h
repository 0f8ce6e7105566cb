// MTGeneralEvents: the plug-in's small modal dialogs. Each operation makes
// its dialog from the plug-in's 'VIEW' layout, fills the widgets from its
// arguments, runs the dialog, and on OK copies the widgets into its
// out-arguments (a null out-pointer is skipped). On Cancel, or when the
// dialog cannot be made, it returns its failure value (false, -1 or -1.0)
// and leaves every out-argument as it was. A cancel is seen through the
// shared flag of MTDialogController, which each operation clears just
// before its dialog opens; the add/edit server dialog uses the flag of
// MTAddConnectionDialogController. Check boxes are set from a 16-bit flag
// (non-zero selects) and read back as 1 (selected) or 0.
//
// Choice lists are one text of alternating ID and name pieces joined by
// "|": the names are the entries, and entry i stands for the ID at piece
// 2 x i. The class holds nothing; make one on the stack per call.
#pragma once
#include "K2Vector.h"
#include "PMString.h"
#include "HostTypes.h"

class MTGeneralEvents {
public:
    // Number (layout 256): the number in the field, -1.0 on cancel.
    PMReal DoNumEditBoxDialog(PMString title, PMReal value, PMString label);
    // One-line text (the given layout; the image viewer's find uses 252).
    bool16 DoEditBoxDialog(PMString title, PMString value, PMString label, PMString hint, PMString* text,
                           const uint32& resourceID);
    // Name and display name (277); the name is shown untranslated.
    bool16 DoRenameBoxDialog(PMString title, PMString name, PMString nameLabel, PMString displayName,
                             PMString displayNameLabel, PMString* outName, PMString* outDisplayName);
    // A choice among the entries (251): the chosen index, -1 on cancel.
    int32 DoDropDownDialog(PMString title, K2Vector<PMString>* entries, int32 selected, PMString label, PMString* text);
    // Master snippet (264); the fourth and fifth arguments and the last two
    // out-pointers are not used.
    bool16 DoMasterSnippetEditBoxDialog(PMString title, PMString name, PMString displayName, PMString, PMString,
                                        PMString* outName, PMString* outDisplayName, PMString*, PMString*);
    // Text frame (265); the fit check box is disabled when lockFitFrame is
    // non-zero.
    bool16 DoTextFrameEditBoxDialog(PMString title, PMString name, PMString displayName, PMString flowName,
                                    PMString flowOrder, short& fitFrame, PMString* outName, PMString* outDisplayName,
                                    PMString* outFlowName, PMString* outFlowOrder, short lockFitFrame);
    // New item with a choice list (263): the chosen entry's ID into
    // outChoiceID.
    bool16 DoCreateStaticTextDialog(PMString title, PMString name, PMString displayName, PMString listLabel,
                                    PMString choices, PMString* outName, PMString* outDisplayName,
                                    PMString* outChoiceID);
    // Page properties (266).
    bool16 DoPageEditBoxDialog(PMString title, PMString name, PMString displayName, PMString masterPrefix,
                               PMString masterBase, PMString flowMasterPrefix, PMString flowMasterBase,
                               PMString spreadID, short flow, PMString* outName, PMString* outDisplayName,
                               PMString* outMasterPrefix, PMString* outMasterBase, PMString* outFlowMasterPrefix,
                               PMString* outFlowMasterBase, PMString* outSpreadID, short& outFlow);
    // Document or pages folder (268): a third text and a check box.
    bool16 DoDocEditBoxDialog(PMString title, PMString name, PMString displayName, PMString third, short& flag,
                              PMString* outName, PMString* outDisplayName, PMString* outThird);
    // Save options (273): two check boxes, each disabled when its lock is
    // non-zero.
    bool16 DoSaveItemDialog(PMString title, PMString firstLabel, PMString secondLabel, short& first, short& second,
                            short lockFirst, short lockSecond);
    // Content-merge item (275): the scaling choice list preselects the
    // entry of scalingID ("None" when empty).
    bool16 DoMergeItemDialog(PMString title, PMString name, PMString displayName, PMString scalingID, PMString path,
                             PMString field, PMString scalingMethods, PMString* outName, PMString* outDisplayName,
                             PMString* outScalingID, PMString* outPath, PMString* outField, short& childItems,
                             short& singleTable);

    // Settings (276): the project folder and the server list ("|"-joined).
    // 1 on OK with a joined list of at most 2620 characters (empty entries
    // dropped); a longer list is refused with a warning and the dialog
    // shown again; 0 on cancel or failure.
    bool16 DoChooseCacheFolderDialog(PMString title, PMString projectFolder, PMString webHosts,
                                     PMString* outProjectFolder, PMString* outWebHosts);
    // Add or edit one server address (278); OK only with an address that
    // passes the address check.
    bool16 DoEditConnectionDialog(PMString title, PMString url, PMString label, PMString hint, PMString* outUrl);
};
