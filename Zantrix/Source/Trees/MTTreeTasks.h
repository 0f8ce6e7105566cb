// MTTreeTasks: what the tree tasks (adding, deleting, snapshots, the
// context commands) share: the labels of the name dialog, the yes/no
// question, the front document test and the refresh of one node of any
// panel's tree.
#pragma once
#include "PMString.h"
#include "ZantrixID.h"

namespace MTTreeTasks {

extern const char kNameLabel[];         // the name dialog's name label
extern const char kDisplayNameLabel[];  // and its display-name label

// The host's question with "OK" and "Cancel" (Cancel the default, the
// alert icon); true only for OK.
bool Confirm(const PMString& message);
// True while a document is open in front.
bool HasFrontDocument();
// The node of the tree read again with its children, so that a new or
// changed child shows; nothing when the tree or the node is missing.
void RefreshTreeAt(const PMString& itemID, WidgetID panel, WidgetID tree);

}  // namespace MTTreeTasks
