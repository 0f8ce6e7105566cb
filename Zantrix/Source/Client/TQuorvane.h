// TQuorvane: the one client through which the plug-in talks to the server.
//
// It is the service proxy extended by the session: the user, the content
// language, the server URL and endpoint, the cache root and the server's
// cache folder, and the session cookies. Every caller obtains it with
// GetInstance, passing the five session keys; the first call creates it,
// every call re-targets it. It lives until the plug-in is unloaded.
//
// Each wrapper sends one operation (75 wrappers cover 73 operations) and
// returns the response's result: a failed call gives the empty string,
// false or 0 (-1 for GetUserDefaultLanguage, SetDataFieldValue and
// SetDataFieldsValues). To tell "the server said no" from "the call
// failed", ask GetLastCallOutcome right after the call.
//
// Session cookies are taken over at log-in and replayed before every later
// call, to the server that set them only: re-targeting to another server
// (scheme, host or port) forgets them, in the client and in the SOAP
// runtime. The session key CookiesCollection records their names, paths
// and domains, never their values.
//
// Every call is bounded by the connect and receive time-outs of
// MTConnectionSettings, verifies the server over TLS, and frees the SOAP
// runtime's memory when it ends. Every call has a connection of its own:
// the request asks the server to close it after the answer (the runtime's
// default mode, no keep-alive), and the call closes it once the answer is
// read. Every request is SOAP 1.2, whatever SOAP version an earlier answer
// was written in.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include "HostTypes.h"
#include "IDFile.h"
#include "PMString.h"
#include "ZantrixServiceSoapProxy.h"

class MTDownloadFile;

class TQuorvane : public ZantrixServiceSoapProxy {
public:
    enum CallOutcome {
        kNoCall,        // nothing sent yet
        kCallAnswered,  // the server answered with a well-formed reply
        kCallFault,     // the server answered with a SOAP fault
        kCallFailed     // no usable answer: transport, HTTP or XML failure
    };

    static TQuorvane* GetInstance(const PMString& username, int languageIndex, const PMString& url,
                                  const PMString& projectFolder, const PMString& serverHost);
    // Frees the client; the next GetInstance makes a new one.
    static void ReleaseInstance();

    // ---- Session
    bool16 LogIn(const PMString& password);
    void LogOut();

    // ---- Outcome of the last service call
    CallOutcome GetLastCallOutcome() const { return fLastOutcome; }
    bool16 LastCallAnswered() const { return fLastOutcome == kCallAnswered; }
    // How many calls since the client was made got no well-formed answer
    // (a fault or a failure). A series of calls went through when the count
    // is the same after it as before it.
    uint32 CountFailedCalls() const { return fFailedCalls; }
    int GetLastCallError() const { return fLastError; }
    // The fault's reason text after kCallFault, else "".
    PMString GetLastFaultString() const { return fLastFault; }
    // Why the last call got no usable answer (after kCallFailed; kNoFailure
    // otherwise), and the SOAP runtime's words for it ("" when none).
    enum FailureKind {
        kNoFailure,
        kHostNotFound,       // the host name does not resolve
        kConnectionRefused,  // nothing listens at the address
        kTlsUntrusted,       // the certificate chain is not trusted (unknown issuer, expired, ...)
        kTlsNameMismatch,    // the certificate is for another host name
        kTlsFailed,          // any other TLS failure
        kTimedOut,           // connecting or waiting for the answer took too long
        kOtherFailure        // HTTP status, malformed answer, closed connection
    };
    FailureKind GetLastFailureKind() const { return fLastFailure; }
    PMString GetLastFailureText() const { return fLastFailureText; }

    // ---- Wrappers, in the order of their declaration
    PMString AddContentMergeItem(const PMString& parentID, const PMString& itemName, const PMString& itemDisplayName);
    PMString AddItem(const PMString& mastername, const PMString& parentID, const PMString& itemName,
                     const PMString& itemDisplayName);
    bool16 AddItemFromBranch(const PMString& branchType, const PMString& branchName, const PMString& newItemName,
                             const PMString& newItemDisplayName, const PMString& parentID);
    PMString AddLibraryFolder(const PMString& parentFolderItemId, const PMString& newItemName,
                              const PMString& newDisplayName, const PMString& templateName);
    PMString AddMasterSnippetItem(const PMString& parentID, const PMString& itemName, const PMString& itemDisplayName,
                                  const PMString& diffX, const PMString& diffY);
    PMString AddSoftTextItem(const PMString& parentID, const PMString& itemName);
    PMString AddStickyNote(const PMString& parentID, const PMString& itemName, const PMString& itemDisplayName);
    PMString BuildXML(const PMString& itemID, int16 useHighRes, int16 fromLibraryBrowser);
    bool16 CheckIfContentItem(const PMString& itemID);
    bool16 CheckIfItemCanBeEdited(const PMString& itemID);
    bool16 CheckInPageItem(const PMString& pageItemID);
    bool16 CheckItemIsCheckedOut(const PMString& itemID);
    bool16 CheckOutPageItem(const PMString& pageItemID);
    bool16 CheckRequestedPrivelege(const PMString& itemID, const PMString& requestedPrivalige);
    PMString CollectDataString(const PMString& itemID, int16 fromWorkBox, int16 fromImagesViewer, int32 caller);
    bool16 CreateStaticTextItem(const PMString& itemID, const PMString& value, const PMString& itemName);
    PMString DeleteItem(const PMString& itemID);
    bool16 CheckIfItemExist(const PMString& itemPath);
    PMString DownloadCountryFlag();
    PMString DownloadImage(const PMString& mediaID, const PMString& folder);
    PMString GetDataFieldValue(const PMString& itemID, const PMString& fieldname);
    PMString DownloadImageThumbnail(const PMString& mediaID, const PMString& folder, PMString& displayName);
    PMString GetItemDisplayNameByID(const PMString& itemID);
    PMString GetItemNameByID(const PMString& itemID);
    PMString DownloadMaster(const PMString& masterItemID, const PMString& folderName);
    void DuplicateItem(const PMString& sourceID, int16 includeChildren, int32 amountOfCopies);
    PMString ExecuteTask(const PMString& itemID, const PMString& projectPanelItem, const PMString& contentBrowserItem,
                         const PMString& libraryBrowserItem, const PMString& imageViewerItem,
                         const PMString& workBoxItem);
    PMString ExecuteWorkflowCommand(const PMString& itemId, const PMString& commandId, const PMString& comments);
    bool16 HasField(const PMString& itemID, const PMString& fieldName);
    PMString FetchBranchesFromFolder(const PMString& branchType);
    PMString FetchImageScalingMethods();
    PMString FetchOwnerOfItem(const PMString& itemID);
    PMString FetchTextItemPattern(const PMString& itemID);
    PMString FetchStartNumberFirstPage(const PMString& itemId);
    PMString GetDataFieldsValues(const PMString& itemID, const PMString& fieldnames, const PMString& fieldSeperator);
    PMString GetDefaultSettingRootItemId(const PMString& fieldName);
    PMString DownloadImageByFieldName(const PMString& contentItemID, const PMString& fieldName, const PMString& mediaID,
                                      const PMString& folder);
    PMString GetMediaItemIDByFieldName(const PMString& contentItemID, const PMString& fieldName);
    bool16 IsItemNameValid(const PMString& name);
    PMString GetImageFrameChildID(const PMString& itemID);
    PMString GetFrameChildId(const PMString& itemId, const PMString& itemType);
    int32 GetNumberOfLinksForItem(const PMString& itemID);
    PMString GetImagesIDsNames(const PMString& parentID);
    PMString GetImagesLibStartNodeId();
    PMString GetItemTemplateID(const PMString& itemID);
    PMString GetItemTemplateName(const PMString& itemID);
    PMString GetItemWorkflowInfo(const PMString& itemId);
    PMString GetLanguagesAsString();
    PMString GetLanguageByIndex(int32 languageIndex);
    PMString GetLibrariesSettingsItemId(int32 callerType);
    PMString GetParentID(const PMString& itemID);
    int32 GetUserDefaultLanguage();
    PMString LookupProject(const PMString& itemID);
    PMString MoveItemDown(const PMString& itemID);
    PMString MoveItemFirst(const PMString& itemID);
    PMString MoveItemLast(const PMString& itemID);
    PMString MoveItemUp(const PMString& itemID);
    int32 ProcessCopyAndPasteCommand(const PMString& sourceId, const PMString& targetId,
                                     const PMString& copyPasteCommand);
    int32 ProcessCopyAndPasteCommandExtensionBrowser(const PMString& sourceId, const PMString& targetId,
                                                     const PMString& copyPasteCommand);
    int32 ProcessDragAndDropCommand(const PMString& sourceId, const PMString& targetId);
    // With text, the rendered XML's bytes as well (empty when there is no
    // path), for a caller that would read the file back.
    PMString RenderItem(const PMString& itemId, const PMString& renderId, const PMString& frameType,
                        const PMString& contentItemId, const PMString& contentFieldName, int16 useHighRes,
                        std::string* text = nil);
    PMString RenderTextFrame(const PMString& renderId, const PMString& frameType, const PMString& textFrameContent,
                             int16 useHighRes);
    bool16 RenumberPagesInDocument(const PMString& itemId, const PMString& startNumber);
    bool16 RenumberPagesInFolder(const PMString& itemId, const PMString& startNumber);
    PMString SaveMediaDocument(const PMString& itemID, const PMString& fileName, const PMString& filePath, int16 isNew);
    PMString SearchImagesIdsAndNames(const PMString& itemID, const PMString& searchValue);
    PMString SetAttributesByXML(const PMString& itemId, const PMString& attributeXml);
    int32 SetDataFieldValue(const PMString& itemID, const PMString& fieldname, const PMString& value);
    int32 SetDataFieldsValues(const PMString& itemID, const PMString& fieldnames, const PMString& values,
                              const PMString& fieldSeperator);
    bool16 SetItemDisplayName(const PMString& itemID, const PMString& value);
    bool16 SetItemName(const PMString& itemID, const PMString& value);
    PMString SetItemsByXML(const PMString& itemsXml);
    int32 SetItemsContentByXML(const PMString& itemsXml);

    // ---- Session state (read by the tests and the shell)
    PMString username;
    int16 languageIndex = 0;
    std::string endpointURL;
    PMString projectFolder;
    PMString serverHost;
    PMString url;
    // Cookie name to value, taken over at log-in. (The SOAP runtime's own
    // store is the base class's `soap::cookies`.)
    std::map<std::string, std::string> cookies;

    static TQuorvane* instance;

private:
    TQuorvane(const PMString& username, int languageIndex, PMString url, const PMString& projectFolder,
              const PMString& serverHost);
    ~TQuorvane() override = default;

    void Retarget(const PMString& username, int languageIndex, const PMString& url, const PMString& projectFolder,
                  const PMString& serverHost);
    void ReplayCookies();
    void ForgetCookies();
    void ApplyConnectionSettings();
    // Frees the TLS context and the session kept for resuming; the next
    // https call makes them again. The connection is left alone: each call
    // closes its own when it ends.
    void ForgetTlsContext();
    // Puts the plain connection's shortcuts (SendPlain, RecvPlain,
    // OpenConnection) and the answer's header reading in the runtime's place.
    void InstallPlainShortcuts();
    // Sends one operation: optional cookie replay, the call, its outcome
    // recorded, the runtime's memory freed. `fill` sets the request fields.
    template <class Request, class Response, class Fill>
    Response Send(int (ZantrixServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&), Fill fill,
                  bool replayCookies = true);
    std::wstring User() const;
    // Whether the endpoint is an https URL.
    bool UsesTls() const;

    // ---- Cache (TQuorvaneCache.cpp)
    // The cache folder projectFolder / serverHost / parts..., each part made
    // safe, every folder created on the way. Empty when one cannot be made:
    // MTTransfer's last failure (kCannotWrite) then names it and why; so
    // do ItemFolder and ItemFolderOfSafeName.
    IDFile CacheFolder(std::initializer_list<PMString> parts) const;
    // The folder of the user's items: serverHost / username / language / name.
    IDFile ItemFolder(const PMString& name) const;
    // ItemFolder for a name already made safe (MTCachePath::MakeSafeComponent);
    // `fresh` when the name was just made (a new GUID), so that its folder is
    // made at once rather than looked for first.
    IDFile ItemFolderOfSafeName(const PMString& safeName, bool fresh = false) const;
    // The user's folder below projectFolder (serverHost / username /
    // language, each made safe), worked out again only when one of the four
    // is another than when it was last worked out; not created.
    const IDFile& UserFolderPath() const;
    // What is known of the folder of an XML answer's name: nothing, that
    // the name is a GUID just made (its folder is made at once rather than
    // looked for first), or that its folder has been made already.
    enum class ItemFolderState { kUnknown, kFreshName, kMade };
    // Downloads an XML answer into ItemFolder(name)/name.xml and, with links,
    // the files it names; the path or "". The XML's download fills the
    // temporary file made ahead for it, if any; with text, the XML's bytes
    // go there too.
    PMString FetchXml(const PMString& answer, const PMString& name, bool16 trimAnswer, bool16 withLinks,
                      int16 useHighRes, ItemFolderState folderState = ItemFolderState::kUnknown,
                      MTDownloadFile* ahead = nil, std::string* text = nil);
    // Work done once while the reply of the call in progress is awaited
    // (WhileReplyAwaited); dropped when the call ends.
    std::function<void()> fWhileReplyAwaited;
    void WhileReplyAwaited() override;
    // The media item's file name: mediaID + suffix + "." + its extension
    // (MTCachePath::MakeMediaFileBase); empty when the ID or the extension
    // is refused.
    PMString MediaFileName(const PMString& mediaID, const char* suffix);
    // The media file a download answer names, downloaded into the cache
    // folder under MediaFileName; "" for an empty answer or a refused name.
    PMString DownloadMediaFile(const PMString& answer, const PMString& mediaID, const char* suffix,
                               const PMString& folder);
    static PMString DownloadURL(PMString answer, bool16 trim);
    static PMString DownloadInto(const IDFile& folder, const PMString& fileName, const PMString& downloadURL);

    std::string fEndpointOrigin;  // scheme://host:port of endpointURL
    // UserFolderPath and what it was worked out from.
    mutable IDFile fUserFolder;
    mutable PMString fUserFolderProject, fUserFolderHost, fUserFolderUser;
    mutable int16 fUserFolderLanguage = -1;
    mutable bool fUserFolderSet = false;
    // The URL and the endpoint that fEndpointOrigin was worked out from.
    bool fTargetSet = false;
    PMString fTargetURL;
    std::string fTargetEndpoint;
    std::string fCAFile;          // kept alive for the SOAP runtime
    uint32 fTlsGeneration = 0;    // MTConnectionSettings generation of the TLS context
    // The CA file as the TLS context loaded it (device, inode, size, change
    // time), looked at again at the first call after a log-out: a file
    // edited in between is loaded afresh for the next log-in.
    std::string fCAFileStamp;
    bool fCAFileToCheck = false;
    // The runtime's own send, for what the plain connection's shortcut
    // leaves to it (InstallPlainShortcuts).
    int (*fRuntimeSend)(struct soap*, const char*, size_t) = nil;
    static int SendPlain(struct soap* context, const char* bytes, size_t count);
    // The HTTP header of a stored request, held by SendPlain until its body
    // goes; dropped when a call begins.
    std::string fHeldHeader;
    // A receive on a plain connection is one blocking recv bounded by the
    // socket's own receive time-out (SO_RCVTIMEO), set once per connection
    // and time-out, in place of the runtime's wait before each receive.
    size_t (*fRuntimeRecv)(struct soap*, char*, size_t) = nil;
    SOAP_SOCKET (*fRuntimeOpen)(struct soap*, const char*, const char*, int) = nil;
    static size_t RecvPlain(struct soap* context, char* bytes, size_t count);
    static SOAP_SOCKET OpenConnection(struct soap* context, const char* endpoint, const char* host, int port);
    // Makes the open plain connection wait in its receives and sends with the
    // context's time-outs; false when the socket refuses.
    bool BoundSocketWaits();
    SOAP_SOCKET fBoundSocket = SOAP_INVALID_SOCKET;  // the connection BoundSocketWaits set up
    int fBoundRecvTimeout = 0;                       // and the time-outs it set
    int fBoundSendTimeout = 0;
    // Sorts the failure of the call that just ended, after elapsedMs
    // (before the runtime's data of the call is freed).
    void NoteFailure(int64 elapsedMs);

    CallOutcome fLastOutcome = kNoCall;
    uint32 fFailedCalls = 0;
    int fLastError = 0;
    PMString fLastFault;
    FailureKind fLastFailure = kNoFailure;
    PMString fLastFailureText;
};
