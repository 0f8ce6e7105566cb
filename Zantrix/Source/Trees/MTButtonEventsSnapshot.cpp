// MTButtonEvents: a snapshot of the front document uploaded as a media
// item and linked as another item's preview.
#include "MTButtonEvents.h"

#include "CAlert.h"
#include "Cursors.h"
#include "IDFile.h"
#include "MTCachePath.h"
#include "MTDocumentContext.h"
#include "MTGeneralEvents.h"
#include "MTGeneralFunctions.h"
#include "MTSessionKeys.h"
#include "MTTreeClient.h"
#include "MTTreeTasks.h"
#include "TPublisher.h"
#include "TQuorvane.h"

namespace {

// The resolution the snapshot writer is given.
const char kSnapshotResolution[] = "90.0";

// The server's "Snapshots" folder of the cache, made when missing.
IDFile SnapshotsFolder() {
    // The path is built as ProjectFolder, then ServerHost, then "Snapshots". The host is session
    // text used as a folder name, so it is made a safe component first.
    IDFile folder(MTSessionKeys::GetValue("ProjectFolder"));
    FileUtils::AppendPath(&folder, MTCachePath::MakeSafeComponent(MTSessionKeys::GetValue("ServerHost")));
    FileUtils::AppendPath(&folder, PMString("Snapshots"));
    FileUtils::CreateFolderIfNeeded(folder, kTrue);
    return folder;
}

}  // namespace

// Everything that can refuse runs before the upload, so an early kFalse leaves the server
// unchanged. After the upload, kFalse means only that the preview link was not written; the
// uploaded item is not removed here.
bool16 MTButtonEvents::CreateSnapshot(WidgetID, WidgetID, const PMString& parentID, int16 kind,
                                      const PMString& targetID) {
    AcquireWaitCursor wait;
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return kFalse;
    // Checked before the name dialog, so the user is not asked for a name that cannot be used.
    if (!client->CheckRequestedPrivelege(parentID, PMString("create"))) {
        CAlert::ErrorAlert(PMString("0x149700kNoPermissionStringKey"));
        return kFalse;
    }
    const UIDRef document = MTDocumentContext::GetFrontDocument();
    if (!document.GetDataBase()) {
        CAlert::WarningAlert(PMString("0x149700kOpenMasterFirstStringKey"));
        return kFalse;
    }
    PMString name, displayName;
    // A false result ends the command without an alert.
    if (!MTGeneralEvents().DoRenameBoxDialog(PMString("0x149700kLBAddSnapshotStringKey"), PMString("snapshot"),
                                             PMString(MTTreeTasks::kNameLabel), PMString(),
                                             PMString(MTTreeTasks::kDisplayNameLabel), &name, &displayName))
        return kFalse;
    if (!client->IsItemNameValid(name)) {
        CAlert::WarningAlert(PMString("0x149700kNoValidNameStringKey"));
        return kFalse;
    }
    // The typed name names the upload; the local file takes it as one safe
    // component, so that it stays inside the snapshots folder.
    PMString uploadName = name;
    // Typing "cover" gives the upload name "cover.jpg". The validity check above saw the name
    // without the extension.
    uploadName.Append(".jpg");
    const IDFile folder = SnapshotsFolder();
    IDFile file = folder;
    FileUtils::AppendPath(&file, MTCachePath::MakeSafeComponent(uploadName));
    // Second guard after MakeSafeComponent: nothing is written unless the final path lies below
    // the folder.
    if (!MTCachePath::IsBelow(folder, file)) return kFalse;

    TPublisher publisher;
    PMString written;
    // Nonzero kind snaps all items of the document, which must have at least one; zero snaps the
    // active page.
    if (kind) {
        const UIDList items = MTGeneralFunctions().GetListOfAllItems(document, 0);
        if (items.Length() == 0) {
            CAlert::InformationAlert(PMString("0x149700kMTButtonEvents26StringKey"));
            return kFalse;
        }
        written = publisher.SnapList(document, items, FileUtils::IDFileToPMString(file), PMString(kSnapshotResolution));
    } else {
        const UID page = MTGeneralFunctions().GetActivePageUID();
        written = publisher.SnapPage(document, page, FileUtils::IDFileToPMString(file), PMString(kSnapshotResolution));
    }
    // The path the publisher returns is tested and uploaded, not the one requested, and an empty
    // one counts as failure.
    if (written.IsEmpty() || !AFile::Exists(IDFile(written))) return kFalse;

    const PMString mediaID = client->SaveMediaDocument(parentID, uploadName, written, 1);
    if (mediaID.IsEmpty()) {
        CAlert::WarningAlert(PMString("0x149700kMTID4StringKey"));
        return kFalse;
    }
    client->SetItemDisplayName(mediaID, displayName);
    // Only this call decides the result: -1 becomes kFalse, while the outcome of setting the
    // display name is not looked at.
    return client->SetDataFieldValue(targetID, PMString("Preview Reference"), mediaID) == -1 ? kFalse : kTrue;
}
