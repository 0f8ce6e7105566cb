#include "DocStore.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DocFileFields.h"
#include "DocFileIO.h"
#include "SequenceUndo.h"
#include "HostBoss.h"
#include "HostRegistration.h"
#include "IPMStream.h"
#include "IDocument.h"
#include "ISubject.h"

ErrorCode RegisterHostDocumentInterface();  // IDocument.cpp

namespace docmodel {

// ---------------------------------------------------------------- registry

namespace {
// Open documents (or books) by a key each holds (By::KeyOf: its database,
// its file's canonical path): a table of the documents themselves, found by
// open addressing, so that a document costs a slot the size of a pointer in
// one block and no block of its own. At most three quarters of the slots
// are taken; the block goes once the last document is out. A document's
// key does not change while it is in.
template <class By>
class DocIndex {
public:
    typedef typename By::Key Key;

    Doc* Find(Key key) const {
        if (fSlots.empty()) return nil;
        for (size_t i = Home(key);; i = Next(i)) {
            Doc* d = fSlots[i];
            if (!d || By::KeyOf(d) == key) return d;
        }
    }
    // Indexes the document under its key, unless another is under it.
    void Add(Doc* d) {
        if (4 * (fCount + 1) > 3 * fSlots.size()) Grow();
        const Key key = By::KeyOf(d);
        size_t i = Home(key);
        for (; fSlots[i]; i = Next(i))
            if (By::KeyOf(fSlots[i]) == key) return;
        fSlots[i] = d;
        ++fCount;
    }
    // Takes the document out, when it is in.
    void Remove(const Doc* d) {
        if (fSlots.empty()) return;
        size_t i = Home(By::KeyOf(d));
        for (; fSlots[i] != d; i = Next(i))
            if (!fSlots[i]) return;
        fSlots[i] = nil;
        --fCount;
        if (fCount == 0) {
            std::vector<Doc*>().swap(fSlots);
            return;
        }
        // the documents after it in its run move up when their key's first
        // slot is not between the freed slot and theirs
        for (size_t j = Next(i); fSlots[j]; j = Next(j)) {
            const size_t home = Home(By::KeyOf(fSlots[j]));
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            fSlots[i] = fSlots[j];
            fSlots[j] = nil;
            i = j;
        }
    }

private:
    size_t Home(Key key) const { return By::Hash(key) & (fSlots.size() - 1); }
    size_t Next(size_t i) const { return (i + 1) & (fSlots.size() - 1); }
    void Place(Doc* d) {
        size_t i = Home(By::KeyOf(d));
        while (fSlots[i]) i = Next(i);
        fSlots[i] = d;
    }
    void Grow() {
        std::vector<Doc*> held(std::max<size_t>(8, 2 * fSlots.size()), nil);
        held.swap(fSlots);
        for (Doc* d : held)
            if (d) Place(d);
    }
    std::vector<Doc*> fSlots;  // a power of two of them, or none
    size_t fCount = 0;
};

// A document by its database: the address is looked up, never read (a
// closed database's is asked about too), its bits mixed so that the low
// ones (the same for every block) spread.
struct ByBase {
    typedef const IDataBase* Key;
    static Key KeyOf(const Doc* d) { return d->db.get(); }
    static size_t Hash(Key db) {
        uint64 x = static_cast<uint64>(reinterpret_cast<uintptr_t>(db));
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return static_cast<size_t>(x);
    }
};

// A document by its file's canonical path (see SetDocFile).
struct ByPath {
    typedef std::string_view Key;
    static Key KeyOf(const Doc* d) { return d->file.GetPath(); }
    static size_t Hash(Key path) { return std::hash<std::string_view>()(path); }
};

struct Registry {
    std::deque<std::unique_ptr<Doc>> docs;  // in order of opening
    DocIndex<ByBase> byBase;
    // canonical file path -> the open document (or book) of that file
    DocIndex<ByPath> documentFiles, bookFiles;
    int32 documents = 0;
    // The store found last: a run of calls asks about one document.
    const IDataBase* lastBase = nil;
    Doc* lastDoc = nil;
};
Registry& Reg() {
    static Registry r;
    return r;
}

DocIndex<ByPath>& FilesOf(const Doc* d) {
    return d->isBook ? Reg().bookFiles : Reg().documentFiles;
}

void UnindexFile(Doc* d) {
    if (d->hasFile) FilesOf(d).Remove(d);
}
}  // namespace

const std::deque<std::unique_ptr<Doc>>& Documents() { return Reg().docs; }

int32 CountOpenDocuments() { return Reg().documents; }

Doc* FindDoc(IDataBase* db) {
    if (!db) return nil;
    Registry& r = Reg();
    if (db == r.lastBase) return r.lastDoc;
    Doc* found = r.byBase.Find(db);
    if (!found) return nil;
    r.lastBase = db;
    r.lastDoc = found;
    return found;
}

Doc* FindAny(const UIDRef& ref) { return FindDoc(ref.GetDataBase()); }

Doc* FindDoc(const UIDRef& ref) {
    Doc* d = FindAny(ref);
    return (d && !d->isBook) ? d : nil;
}

Doc* FindBook(const UIDRef& ref) {
    Doc* d = FindAny(ref);
    return (d && d->isBook && ref.GetUID() == d->root) ? d : nil;
}

UIDRef DocRef(Doc* d) { return d ? UIDRef(d->db.get(), d->root) : UIDRef(); }

Doc* AddDocStore(std::unique_ptr<Doc> d) {
    Registry& r = Reg();
    if (!d || !d->db || r.byBase.Find(d->db.get())) return nil;
    Doc* added = d.get();
    r.docs.push_back(std::move(d));
    r.byBase.Add(added);
    if (!added->isBook) ++r.documents;
    if (added->hasFile) FilesOf(added).Add(added);
    return added;
}

Doc* NewDocStore(bool book, const PMString& name) {
    auto d = std::make_unique<Doc>();
    d->db = std::make_unique<IDataBase>(name);
    d->isBook = book;
    d->root = d->db->NewUID(book ? kBookBoss : kDocBoss);
    if (!d->root.IsValid()) return nil;
    d->db->SetRootUID(d->root);
    return AddDocStore(std::move(d));
}

void DestroyDoc(Doc* d) {
    if (!d) return;
    Registry& r = Reg();
    if (r.byBase.Find(d->db.get()) != d) return;
    if (!d->isBook)
        for (IDocumentModule* m : HostDocumentFile::GetModules()) m->DocumentClosing(DocRef(d));
    UnindexFile(d);
    if (!d->isBook) --r.documents;
    if (r.lastBase == d->db.get()) {
        r.lastBase = nil;
        r.lastDoc = nil;
    }
    r.byBase.Remove(d);
    // Looked for from both ends at once and taken out at its end: a user
    // mostly closes the newest, a publishing run its documents oldest first,
    // so a close costs the same with ten thousand open as with ten.
    size_t at = r.docs.size();
    for (size_t front = 0, back = r.docs.size(); front < back && at == r.docs.size(); ++front, --back)
        at = r.docs[front].get() == d ? front : r.docs[back - 1].get() == d ? back - 1 : at;
    if (at == r.docs.size()) return;
    std::unique_ptr<Doc> hold = std::move(r.docs[at]);
    r.docs.erase(r.docs.begin() + static_cast<std::ptrdiff_t>(at));
    if (r.docs.empty()) std::deque<std::unique_ptr<Doc>>().swap(r.docs);
    hold.reset();
}

// A document's file changes here alone, out of the index first.
void SetDocFile(Doc* d, const IDFile& file) {
    if (!d) return;
    const bool listed = FindDoc(d->db.get()) == d;
    if (listed) UnindexFile(d);
    d->file = IDFile(CanonicalPath(file.GetPath()));
    d->hasFile = true;
    if (listed) FilesOf(d).Add(d);
}

Doc* FindDocOfFile(const IDFile& file, bool book) {
    const DocIndex<ByPath>& files = book ? Reg().bookFiles : Reg().documentFiles;
    std::string made;
    return files.Find(CanonicalPathOf(file.GetPath(), made));
}

namespace {
// A page list this long or shorter is looked through; a longer one has an index.
constexpr size_t kPagesLookedThrough = 16;

void IndexPages(Doc* d) {
    if (d->pageList.size() <= kPagesLookedThrough) {
        if (d->onDemand) d->onDemand->pageIndex.reset();
        return;
    }
    std::unique_ptr<std::unordered_map<uint32, int32>>& index = OnDemandOf(d).pageIndex;
    if (index)
        index->clear();
    else
        index = std::make_unique<std::unordered_map<uint32, int32>>();
    // the first place of a page listed twice, as a search from the front finds it
    for (size_t i = 0; i < d->pageList.size(); ++i) index->emplace(d->pageList[i].Get(), static_cast<int32>(i));
}

int32 FindListedPage(const Doc* d, UID page) {
    if (d->pageList.size() <= kPagesLookedThrough) {
        auto it = std::find(d->pageList.begin(), d->pageList.end(), page);
        return it == d->pageList.end() ? -1 : static_cast<int32>(it - d->pageList.begin());
    }
    const std::unordered_map<uint32, int32>& index = *d->onDemand->pageIndex;
    auto it = index.find(page.Get());
    return it == index.end() ? -1 : it->second;
}
}  // namespace

const FewUIDList& PageList(Doc* d) {
    if (!d->pageListValid) {
        // the list of one or two pages held in the record, a longer one in a block of its size
        size_t count = 0;
        for (UID s : d->spreads)
            if (const SpreadRec* r = Find(d->spreadRecs, s)) count += r->pages.size();
        d->pageList.clear();
        d->pageList.reserve(count);
        for (UID s : d->spreads)
            if (SpreadRec* r = Find(d->spreadRecs, s))
                d->pageList.insert(d->pageList.end(), r->pages.begin(), r->pages.end());
        IndexPages(d);
        d->pageListValid = true;
    }
    return d->pageList;
}

int32 PageIndexOf(Doc* d, UID page) {
    PageList(d);
    return FindListedPage(d, page);
}

void PagesChanged(Doc* d) {
    if (d) d->pageListValid = false;
}

void PageAppended(Doc* d, UID spread, UID page) {
    if (!d || !d->pageListValid) return;
    // only a page that ends the list is added in place: any other is a new order
    const SpreadRec* s = Find(d->spreadRecs, spread);
    if (s && !s->master && !s->pages.empty() && s->pages.back() == page && !d->spreads.empty() &&
        d->spreads.back() == spread && FindListedPage(d, page) < 0) {
        d->pageList.push_back(page);
        if (d->pageList.size() == kPagesLookedThrough + 1)
            IndexPages(d);
        else if (d->pageList.size() > kPagesLookedThrough)
            d->onDemand->pageIndex->emplace(page.Get(), static_cast<int32>(d->pageList.size() - 1));
        return;
    }
    PagesChanged(d);
}

namespace {
// A link's state as an index into DocOnDemand::URILinks::byState.
size_t StateIndex(LinkState state) { return state == kLinkNormal ? 0 : 1; }
}  // namespace

void AddLinkRecord(Doc* d, UID link, const LinkRec& rec) {
    DocOnDemand& rare = OnDemandOf(d);
    rare.linkRecs[link.Get()] = rec;
    rare.links.push_back(link);
    if (rare.linksByURI) (*rare.linksByURI)[rec.uri.GetText()].byState[StateIndex(rec.state)].push_back(link);
}

void RemoveLinkRecord(Doc* d, UID link) {
    if (!d->onDemand) return;  // no links
    DocOnDemand& rare = *d->onDemand;
    if (rare.linksByURI)
        if (const LinkRec* r = Find(rare.linkRecs, link)) {
            std::unordered_map<std::string, DocOnDemand::URILinks>& byURI = *rare.linksByURI;
            auto it = byURI.find(r->uri.GetText());
            if (it != byURI.end()) {
                std::vector<UID>& list = it->second.byState[StateIndex(r->state)];
                list.erase(std::remove(list.begin(), list.end(), link), list.end());
                if (it->second.byState[0].empty() && it->second.byState[1].empty()) byURI.erase(it);
            }
        }
    rare.linkRecs.erase(link.Get());
    rare.links.erase(std::remove(rare.links.begin(), rare.links.end(), link), rare.links.end());
}

void SetLinkState(Doc* d, LinkRec* link, LinkState state) {
    if (link->state == state) return;
    link->state = state;
    // the look-up is made again when next asked, in the order of `links`
    if (d->onDemand) d->onDemand->linksByURI.reset();
}

const std::vector<UID>& LinksOfURI(Doc* d, const URI& uri, LinkState state) {
    std::unique_ptr<std::unordered_map<std::string, DocOnDemand::URILinks>>& byURI = OnDemandOf(d).linksByURI;
    if (!byURI) {
        byURI.reset(new std::unordered_map<std::string, DocOnDemand::URILinks>);
        for (UID l : LinkList(d))
            if (const LinkRec* r = Find(LinkRecs(d), l))
                (*byURI)[r->uri.GetText()].byState[StateIndex(r->state)].push_back(l);
    }
    static const std::vector<UID> kNone;
    auto it = byURI->find(uri.GetText());
    return it == byURI->end() ? kNone : it->second.byState[StateIndex(state)];
}

bool IsOverriddenOn(Doc* d, UID masterItem, UID page) {
    std::unique_ptr<std::multimap<std::pair<uint32, uint32>, uint32>>& overrides = OnDemandOf(d).overrides;
    if (!overrides) {
        overrides.reset(new std::multimap<std::pair<uint32, uint32>, uint32>);
        for (const auto& e : d->itemRecs)
            if (e.second.overriddenMasterItem.IsValid())
                overrides->emplace(std::make_pair(e.second.overriddenMasterItem.Get(), e.second.overridePage.Get()),
                                   e.first);
    }
    auto range = overrides->equal_range({masterItem.Get(), page.Get()});
    for (auto it = range.first; it != range.second;) {
        const ItemRec* r = Find(d->itemRecs, UID(it->second));
        if (r && r->overriddenMasterItem == masterItem && r->overridePage == page) return true;
        it = overrides->erase(it);
    }
    return false;
}

BookRec& BookOf(Doc* d) {
    std::unique_ptr<BookRec>& book = OnDemandOf(d).book;
    if (!book) book.reset(new BookRec);
    return *book;
}

DocOnDemand& OnDemandOf(Doc* d) {
    if (!d->onDemand) d->onDemand = std::make_unique<DocOnDemand>();
    return *d->onDemand;
}

const FlatRecords<GuideRec>& GuideRecs(const Doc* d) {
    static const FlatRecords<GuideRec> none;
    return d->onDemand ? d->onDemand->guideRecs : none;
}

const FlatRecords<LinkRec>& LinkRecs(const Doc* d) {
    static const FlatRecords<LinkRec> none;
    return d->onDemand ? d->onDemand->linkRecs : none;
}

const BlockList<UID>& LinkList(const Doc* d) {
    static const BlockList<UID> none;
    return d->onDemand ? d->onDemand->links : none;
}

UID NewObject(Doc* d, ClassID cls) {
    if (!d) return kInvalidUID;
    UID uid = d->db->NewUID(cls);
    if (uid.IsValid()) {
        Touch(d);
        NoteNewObject(d, uid);
    }
    return uid;
}

bool NewObjectAt(Doc* d, UID uid, ClassID cls) { return d && d->db->NewUIDAt(uid, cls); }

void Touch(Doc* d) {
    if (!d) return;
    ++d->changeCount;
    d->db->SetModified(kTrue);
}

namespace {
template <class Records>
auto Look(Records Doc::*member, const UIDRef& ref, Doc** doc) -> decltype(Find(std::declval<Doc&>().*member, UID())) {
    Doc* d = FindDoc(ref);
    if (doc) *doc = d;
    if (!d) return nil;
    return Find(d->*member, ref.GetUID());
}
}  // namespace

SpreadRec* SpreadOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::spreadRecs, ref, doc); }
PageRec* PageOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::pageRecs, ref, doc); }
LayerRec* LayerOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::layerRecs, ref, doc); }
SpreadLayerRec* SpreadLayerOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::spreadLayerRecs, ref, doc); }
ItemRec* ItemOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::itemRecs, ref, doc); }
const ColorRec* ColorOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::colorRecs, ref, doc); }
StoryRec* StoryOf(const UIDRef& ref, Doc** doc) { return Look(&Doc::storyRecs, ref, doc); }
LinkRec* LinkOf(const UIDRef& ref, Doc** doc) {
    Doc* d = FindDoc(ref);
    if (doc) *doc = d;
    // a document with links has its part made on demand already
    return d && !LinkRecs(d).empty() ? Find(OnDemandOf(d).linkRecs, ref.GetUID()) : nil;
}

LabelStore* LabelsOf(const UIDRef& ref, Doc** doc) {
    Doc* d = FindDoc(ref);
    if (doc) *doc = d;
    if (!d) return nil;
    if (ref.GetUID() == d->root) return &d->labels;
    if (PageRec* p = Find(d->pageRecs, ref.GetUID())) return &p->labels;
    if (ItemRec* i = Find(d->itemRecs, ref.GetUID())) return &i->labels;
    return nil;
}

// ---------------------------------------------------------------- commands

}  // namespace docmodel

namespace {

class HostModelCommand : public CPMUnknown<IHostModelCommand> {
public:
    explicit HostModelCommand(IPMUnknown* boss) : CPMUnknown<IHostModelCommand>(boss) {}
    void SetItemList(const UIDList& items) override { fItems = items; }
    const UIDList* GetItemList() const override { return &fItems; }
    void SetCreatorID(int32 creator) override { fCreator = creator; }
    int32 GetCreatorID() const override { return fCreator; }
    void SetUndoability(int32 u) override { fUndo = u; }
    int32 GetUndoability() const override { return fUndo; }
    void SetName(const PMString& name) override { fName = name; }
    PMString GetName() override { return fName; }
    void DoCommand() override {
        ErrorCode e = fAction ? fAction(fItems) : kFailure;
        ErrorUtils::PMSetGlobalErrorCode(e);
    }
    void DoNotifyCommand() override {}
    void SetAction(docmodel::ModelAction action) override { fAction = action; }

    // Back to what a new command holds, for another run; the item list
    // keeps its storage (the next SetItemList fills it).
    void Renew() {
        fItems.Clear();
        fCreator = 0;
        fUndo = kRegularUndo;
        if (!fName.IsEmpty()) fName = PMString();
        fAction = docmodel::ModelAction();
    }
    // Whether only `refs` references are held to the command.
    bool IsHeldOnlyBy(int32 refs) const { return static_cast<const HostBoss*>(Boss())->CountReferences() == refs; }

private:
    UIDList fItems;
    int32 fCreator = 0;
    int32 fUndo = kRegularUndo;
    PMString fName;
    docmodel::ModelAction fAction;
};

// A model command that nobody held after its run is kept, one per class,
// and made new for the next command of the class: a run processes a few
// dozen commands a document, and a kept one costs no boss and no item list
// storage. Each kept command holds one reference; they are released when
// the session quits (before the implementations go) and when the model is
// registered again. The table is never destroyed: bosses are made and
// released while statics go.
std::unordered_map<uint32, HostModelCommand*>& KeptCommands() {
    static auto* kept = new std::unordered_map<uint32, HostModelCommand*>();
    return *kept;
}

// False from the session's quit (the implementations may go before the next
// session registers the model again).
bool gKeepingCommands = true;

void ReleaseKeptCommands(bool keepAgain) {
    gKeepingCommands = keepAgain;
    std::unordered_map<uint32, HostModelCommand*>& kept = KeptCommands();
    while (!kept.empty()) {
        HostModelCommand* cmd = kept.begin()->second;
        kept.erase(kept.begin());
        if (cmd) cmd->Release();
    }
}

// A boss of the class is one model command and nothing else (no add-in
// interfaces), as a kept one is.
bool IsPlainModelCommandClass(ClassID cls) {
    const ObjectModel::InterfaceList& interfaces = ObjectModel::Get().InterfacesOf(cls);
    bool command = false, model = false;
    for (const auto& e : interfaces) {
        if (e.second != kHostModelCommandImpl) return false;
        command = command || e.first == IID_ICOMMAND;
        model = model || e.first == IID_IHOSTMODELCOMMAND;
    }
    return interfaces.size() == 2 && command && model;
}

// A command of the class with one reference for the caller: the kept one,
// made new, or nil (make one with CmdUtils::CreateCommand).
HostModelCommand* TakeKeptCommand(ClassID cls) {
    std::unordered_map<uint32, HostModelCommand*>& kept = KeptCommands();
    const auto it = kept.find(cls.Get());
    if (it == kept.end() || !it->second) return nil;
    HostModelCommand* cmd = it->second;
    it->second = nil;
    if (!IsPlainModelCommandClass(cls)) {
        cmd->Release();
        return nil;
    }
    cmd->Renew();
    return cmd;
}

// Takes the caller's one reference to a command that ran: kept when it is
// a plain model command that nobody else holds and none of its class is
// kept, else released.
void KeepOrReleaseCommand(ClassID cls, HostModelCommand* cmd) {
    if (gKeepingCommands && cmd->IsHeldOnlyBy(1) && IsPlainModelCommandClass(cls)) {
        HostModelCommand*& place = KeptCommands()[cls.Get()];
        if (!place) {
            place = cmd;
            return;
        }
    }
    cmd->Release();
}

const NamedClass kObjectClasses[] = {
    {"kDocBoss", kDocBoss},
    {"kSpreadBoss", kSpreadBoss},
    {"kMasterPagesBoss", kMasterPagesBoss},
    {"kPageBoss", kPageBoss},
    {"kDocumentLayerBoss", kDocumentLayerBoss},
    {"kSpreadLayerBoss", kSpreadLayerBoss},
    {"kPageItemBoss", kPageItemBoss},
    {"kGuideItemBoss", kGuideItemBoss},
    {"kColorBoss", kColorBoss},
    {"kStrokeStyleBoss", kStrokeStyleBoss},
    {"kObjectStyleBoss", kObjectStyleBoss},
    {"kTextStoryBoss", kTextStoryBoss},
    {"kLinkBoss", kLinkBoss},
    {"kSectionBoss", kSectionBoss},
    {"kBookBoss", kBookBoss},
    {"kBookContentBoss", kBookContentBoss},
};

const NamedClass kItemClasses[] = {
    {"kSplineItemBoss", kSplineItemBoss},
    {"kGroupItemBoss", kGroupItemBoss},
    {"kImageItemBoss", kImageItemBoss},
};

const NamedClass kCommandClasses[] = {
    {"kNewDocCmdBoss", kNewDocCmdBoss},
    {"kOpenLayoutCmdBoss", kOpenLayoutCmdBoss},
    {"kSetDocNameCmdBoss", kSetDocNameCmdBoss},
    {"kNewPageCmdBoss", kNewPageCmdBoss},
    {"kDeletePageCmdBoss", kDeletePageCmdBoss},
    {"kSetPageMarginsCmdBoss", kSetPageMarginsCmdBoss},
    {"kSetPageSizeCmdBoss", kSetPageSizeCmdBoss},
    {"kPageSetupPrefsCmdBoss", kPageSetupPrefsCmdBoss},
    {"kApplyMasterSpreadCmdBoss", kApplyMasterSpreadCmdBoss},
    {"kNewMasterSpreadCmdBoss", kNewMasterSpreadCmdBoss},
    {"kOverrideMasterPageItemCmdBoss", kOverrideMasterPageItemCmdBoss},
    {"kNewSectionCmdBoss", kNewSectionCmdBoss},
    {"kModifySectionCmdBoss", kModifySectionCmdBoss},
    {"kNewLayerCmdBoss", kNewLayerCmdBoss},
    {"kShowLayerCmdBoss", kShowLayerCmdBoss},
    {"kPrintLayerCmdBoss", kPrintLayerCmdBoss},
    {"kDeleteLayerCmdBoss", kDeleteLayerCmdBoss},
    {"kSetActiveLayerCmdBoss", kSetActiveLayerCmdBoss},
    {"kNewGuideItemCmdBoss", kNewGuideItemCmdBoss},
    {"kNewPageItemCmdBoss", kNewPageItemCmdBoss},
    {"kCreateMultiColumnItemCmdBoss", kCreateMultiColumnItemCmdBoss},
    {"kGroupCmdBoss", kGroupCmdBoss},
    {"kUngroupCmdBoss", kUngroupCmdBoss},
    {"kMoveToGroupCmdBoss", kMoveToGroupCmdBoss},
    {"kDeleteCmdBoss", kDeleteCmdBoss},
    {"kDuplicateCmdBoss", kDuplicateCmdBoss},
    {"kPasteCmdBoss", kPasteCmdBoss},
    {"kSetItemNameCmdBoss", kSetItemNameCmdBoss},
    {"kConvertShapeCmdBoss", kConvertShapeCmdBoss},
    {"kTransformPageItemsCmdBoss", kTransformPageItemsCmdBoss},
    {"kResizeItemsCmdBoss", kResizeItemsCmdBoss},
    {"kSetTextInsetCmdBoss", kSetTextInsetCmdBoss},
    {"kTextFrameColumnsCmdBoss", kTextFrameColumnsCmdBoss},
    {"kGraphicAttrCmdBoss", kGraphicAttrCmdBoss},
    {"kTransparencyCmdBoss", kTransparencyCmdBoss},
    {"kSetCornerCmdBoss", kSetCornerCmdBoss},
    {"kApplyObjectStyleCmdBoss", kApplyObjectStyleCmdBoss},
    {"kNewObjectStyleCmdBoss", kNewObjectStyleCmdBoss},
    {"kTextWrapCmdBoss", kTextWrapCmdBoss},
    {"kSetLockPositionCmdBoss", kSetLockPositionCmdBoss},
    {"kFittingCmdBoss", kFittingCmdBoss},
    {"kNewColorCmdBoss", kNewColorCmdBoss},
    {"kAddSwatchCmdBoss", kAddSwatchCmdBoss},
    {"kEditColorCmdBoss", kEditColorCmdBoss},
    {"kImportCmdBoss", kImportCmdBoss},
    {"kPlaceItemInGraphicFrameCmdBoss", kPlaceItemInGraphicFrameCmdBoss},
    {"kImportAndPlaceCmdBoss", kImportAndPlaceCmdBoss},
    {"kRelinkCmdBoss", kRelinkCmdBoss},
    {"kDeleteLinksCmdBoss", kDeleteLinksCmdBoss},
    {"kImportXMLFileCmdBoss", kImportXMLFileCmdBoss},
    {"kLinkTextFramesCmdBoss", kLinkTextFramesCmdBoss},
    {"kUnlinkTextFramesCmdBoss", kUnlinkTextFramesCmdBoss},
    {"kPageTransitionCmdBoss", kPageTransitionCmdBoss},
    {"kWatermarkPrefsCmdBoss", kWatermarkPrefsCmdBoss},
    {"kNewBookCmdBoss", kNewBookCmdBoss},
    {"kSaveBookCmdBoss", kSaveBookCmdBoss},
    {"kCloseBookCmdBoss", kCloseBookCmdBoss},
    {"kAddDocToBookCmdBoss", kAddDocToBookCmdBoss},
    {"kMoveBookContentCmdBoss", kMoveBookContentCmdBoss},
    {"kSetBookPaginationCmdBoss", kSetBookPaginationCmdBoss},
    {"kRepaginateBookCmdBoss", kRepaginateBookCmdBoss},
};

void RegisterDocumentModel() {
    docmodel::ResetSessionState();
    ReleaseKeptCommands(true);
    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<HostModelCommand>(kHostModelCommandImpl);
    RegisterHostDocumentInterface();
    for (const auto& c : kObjectClasses) {
        BossClassDecl decl{c.id, kInvalidClass, c.name, kHostPluginID, {{IID_ISUBJECT, kSubjectImpl}}};
        if (c.id == kDocBoss) decl.interfaces.push_back({PMIID(IDocument::kDefaultIID), kHostDocumentImpl});
        om.DeclareClass(decl);
        om.DefineName(c.name, c.id.Get());
        // an object beside the root and the page items is made when asked
        // for: most (the default styles and colours, spread layers) never are
        if (c.id != kDocBoss && c.id != kBookBoss && c.id != kPageItemBoss) om.SetMadeWhenAsked(c.id);
    }
    for (const auto& c : kItemClasses) {
        om.DeclareClass(BossClassDecl{c.id, kPageItemBoss, c.name, kHostPluginID, {}});
        om.DefineName(c.name, c.id.Get());
    }
    DeclareModelCommandClasses(kCommandClasses, std::size(kCommandClasses));
    const std::pair<const char*, uint32> names[] = {
        {"IID_IXMLELEMENT", IID_IXMLELEMENT.Get()},
        {"IID_IRESPONDER", IID_IRESPONDER.Get()},
        {"IID_ISCRIPTLABEL", IID_ISCRIPTLABEL.Get()},
        {"IID_IHIERARCHY", IID_IHIERARCHY.Get()},
        {"IID_IGEOMETRY", IID_IGEOMETRY.Get()},
        {"IID_IGRAPHICSTYLE", IID_IGRAPHICSTYLE.Get()},
        {"IID_IDOCUMENTLAYER", IID_IDOCUMENTLAYER.Get()},
        {"IID_ISPREADLIST", IID_ISPREADLIST.Get()},
        {"IID_ISWATCHLIST", IID_ISWATCHLIST.Get()},
        {"IID_IPLACERESPONDER", IID_IPLACERESPONDER.Get()},
        {"IID_IHIERARCHY_DOCUMENT", IID_IHIERARCHY_DOCUMENT.Get()},
    };
    for (const auto& n : names) om.DefineName(n.first, n.second);
}

void CloseEverything() {
    HostDocuments::CloseAll();
    while (HostBooks::CountOpenBooks() > 0) HostBooks::CloseBook(HostBooks::GetNthOpenBook(0));
    ReleaseKeptCommands(false);
}

HostModuleRegistrar gDocumentModelRegistrar(&RegisterDocumentModel);
struct QuitHookInstaller {
    QuitHookInstaller() { HostModuleRegistrar::AddQuitHook(&CloseEverything); }
} gQuitHook;

}  // namespace

namespace docmodel {

namespace {

std::unordered_set<uint32>& LayoutNeutralCommands() {
    static std::unordered_set<uint32> classes{
        kNewPageCmdBoss.Get(),        kApplyMasterSpreadCmdBoss.Get(), kOverrideMasterPageItemCmdBoss.Get(),
        kLinkTextFramesCmdBoss.Get(), kUnlinkTextFramesCmdBoss.Get(),  kSetItemNameCmdBoss.Get()};
    return classes;
}

}  // namespace

namespace {

bool AddsPageItems(ClassID cls) {
    return cls == kNewPageItemCmdBoss || cls == kCreateMultiColumnItemCmdBoss || cls == kDuplicateCmdBoss ||
           cls == kPasteCmdBoss || cls == kImportAndPlaceCmdBoss;
}

// The document's subject hears of the new items of the command (its item
// list, as the command left it).
void TellItemsAdded(ICommand* cmd) {
    const UIDList* items = cmd->GetItemList();
    if (!items || items->IsEmpty()) return;
    Doc* d = FindDoc(items->GetDataBase());
    if (!d) return;
    InterfacePtr<ISubject> subject(UIDRef(d->db.get(), d->root), IID_ISUBJECT);
    if (subject) subject->ModelChange(kNewPageItemMessage, IID_IHIERARCHY_DOCUMENT, cmd);
}

}  // namespace

uint64 LayoutRevision(IDataBase* db) {
    Doc* d = FindDoc(db);
    return d ? d->layoutRevision : 0;
}

void AddLayoutNeutralCommand(ClassID cls) { LayoutNeutralCommands().insert(cls.Get()); }

namespace {

// Runs the command with the action on a copy of the items (left in
// `result` when asked); the document hears of the items a command adds.
ErrorCode RunModelCommand(ClassID cls, ICommand* cmd, IHostModelCommand* model, const UIDList& items,
                          ModelAction action, UIDList* result) {
    model->SetAction(action);
    cmd->SetItemList(items);
    ErrorCode e = CmdUtils::ProcessCommand(cmd);
    model->SetAction(ModelAction());  // the caller's action ends with the call
    if (result) *result = *cmd->GetItemList();
    if (e == kSuccess && AddsPageItems(cls)) TellItemsAdded(cmd);
    return e;
}

}  // namespace

ErrorCode RunCommand(ClassID cls, const UIDList& items, ModelAction action, UIDList* result) {
    if (Doc* d = FindDoc(items.GetDataBase())) {
        ++d->changeCount;
        if (LayoutNeutralCommands().count(cls.Get()) == 0) ++d->layoutRevision;
    }
    // A plain model command is its own model interface: the kept one of its
    // class, or a new one, kept after its run when nobody else holds it.
    HostModelCommand* plain = TakeKeptCommand(cls);
    if (!plain && IsPlainModelCommandClass(cls)) {
        plain = static_cast<HostModelCommand*>(CmdUtils::CreateCommand(cls));
        if (!plain) return kFailure;
    }
    if (plain) {
        const ErrorCode e = RunModelCommand(cls, plain, plain, items, action, result);
        KeepOrReleaseCommand(cls, plain);
        return e;
    }
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
    if (!cmd) return kFailure;
    InterfacePtr<IHostModelCommand> model(cmd, IID_IHOSTMODELCOMMAND);
    if (!model) return kFailure;
    return RunModelCommand(cls, cmd, model, items, action, result);
}

// ---------------------------------------------------------------- spreads and pages

void LayoutSpread(Doc* d, UID spread) {
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s) return;
    PMReal total = 0;
    for (UID p : s->pages)
        if (PageRec* pr = Find(d->pageRecs, p)) total += pr->width;
    PMReal x = 0;
    size_t n = s->pages.size();
    if (n == 2) {
        PageRec* first = Find(d->pageRecs, s->pages[0]);
        x = first ? -first->width : 0;
    } else if (n > 2) {
        x = -total / 2;
    }
    for (UID p : s->pages)
        if (PageRec* pr = Find(d->pageRecs, p)) {
            pr->origin = PMPoint(x, -pr->height / 2);
            x += pr->width;
        }
}

namespace {
UID NewSpreadLayer(Doc* d, UID spread, UID layer) {
    UID sl = NewObject(d, kSpreadLayerBoss);
    if (!sl.IsValid()) return kInvalidUID;
    SpreadLayerRec rec;
    rec.spread = spread;
    rec.layer = layer;
    d->spreadLayerRecs[sl.Get()] = rec;
    return sl;
}
}  // namespace

void AddSpreadLayers(Doc* d, UID spread) {
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s) return;
    // the spread's spread layers by document layer, each layer's in their order
    struct Held {
        uint32 layer, order;
        UID spreadLayer;
    };
    auto before = [](const Held& a, const Held& b) {
        return a.layer < b.layer || (a.layer == b.layer && a.order < b.order);
    };
    InlineList<Held, 8> byLayer;
    for (size_t i = 0; i < s->spreadLayers.size(); ++i)
        if (SpreadLayerRec* r = Find(d->spreadLayerRecs, s->spreadLayers[i]))
            byLayer.push_back(Held{r->layer.Get(), static_cast<uint32>(i), s->spreadLayers[i]});
    std::sort(byLayer.begin(), byLayer.end(), before);
    auto firstOf = [&](UID layer) {
        return std::lower_bound(byLayer.begin(), byLayer.end(), Held{layer.Get(), 0, UID()}, before);
    };
    auto has = [&](UID layer) {
        auto it = firstOf(layer);
        return it != byLayer.end() && it->layer == layer.Get();
    };
    d->spreadLayerRecs.ReserveMore(
        static_cast<size_t>(std::count_if(d->layers.begin(), d->layers.end(), [&](UID layer) { return !has(layer); })));
    for (UID layer : d->layers) {
        if (has(layer)) continue;
        auto it = firstOf(layer);
        UID sl = NewSpreadLayer(d, spread, layer);
        if (sl.IsValid()) byLayer.insert(it, Held{layer.Get(), 0, sl});
    }
    // keep the spread layers in layer-list order
    SpreadLayerList ordered;
    for (UID layer : d->layers)
        for (auto it = firstOf(layer); it != byLayer.end() && it->layer == layer.Get(); ++it)
            ordered.push_back(it->spreadLayer);
    s = Find(d->spreadRecs, spread);
    s->spreadLayers = std::move(ordered);
}

namespace {
UID LayerOfSpreadLayer(Doc* d, UID sl) {
    SpreadLayerRec* r = Find(d->spreadLayerRecs, sl);
    return r ? r->layer : kInvalidUID;
}

// Whether the spread's spread layers follow the layer list one for one,
// but for the new layer at the index (only its neighbours are looked at).
bool InStepBut(Doc* d, const SpreadRec& s, size_t index) {
    const SpreadLayerList& sls = s.spreadLayers;
    if (sls.size() + 1 != d->layers.size() || index > sls.size()) return false;
    if (index > 0 && LayerOfSpreadLayer(d, sls[index - 1]) != d->layers[index - 1]) return false;
    if (index < sls.size() && LayerOfSpreadLayer(d, sls[index]) != d->layers[index + 1]) return false;
    return true;
}

void AddLayerToSpread(Doc* d, UID spread, UID layer, size_t index) {
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s) return;
    if (!InStepBut(d, *s, index)) {
        AddSpreadLayers(d, spread);
        return;
    }
    UID sl = NewSpreadLayer(d, spread, layer);
    if (!sl.IsValid()) return;
    s = Find(d->spreadRecs, spread);
    s->spreadLayers.insert(s->spreadLayers.begin() + static_cast<std::ptrdiff_t>(index), sl);
}
}  // namespace

void AddLayerToSpreads(Doc* d, UID layer, size_t index) {
    if (index >= d->layers.size() || d->layers[index] != layer) {
        for (UID s : d->spreads) AddSpreadLayers(d, s);
        for (UID s : d->masters) AddSpreadLayers(d, s);
        return;
    }
    d->spreadLayerRecs.ReserveMore(d->spreads.size() + d->masters.size());
    for (UID s : d->spreads) AddLayerToSpread(d, s, layer, index);
    for (UID s : d->masters) AddLayerToSpread(d, s, layer, index);
}

namespace {
bool IsColorBefore(const ColorTable::Entry& e, uint32 uid) { return e.first < uid; }
}  // namespace

const ColorRec* ColorTable::Get(uint32 uid) const {
    const bool inShared = fShared && uid <= fShared->back().first;
    const Entry* first = inShared ? fShared->data() : fOwn.begin();
    const Entry* last = inShared ? first + fShared->size() : fOwn.end();
    if (first == last || last[-1].first < uid) return nil;
    // The colour made last is the one mostly asked for next (an item's new
    // fill or stroke): found without a search through a long table.
    if (last[-1].first == uid) return &last[-1].second;
    const Entry* it = std::lower_bound(first, last, uid, &IsColorBefore);
    return it != last && it->first == uid ? &it->second : nil;
}

namespace {
// The records of [first, last) moved or copied (as It reads them) after those the table holds.
template <class It>
void AppendColors(FlatRecords<ColorRec>& to, It first, It last) {
    for (; first != last; ++first) {
        auto&& e = *first;
        to.AppendUnordered(e.first, ColorRec(std::forward<decltype(e)>(e).second));
    }
}
}  // namespace

FlatRecords<ColorRec>& ColorTable::Own(bool unshare) {
    if (unshare && fShared) {
        FlatRecords<ColorRec> all;
        all.Reserve(fShared->size() + fOwn.size());
        AppendColors(all, fShared->begin(), fShared->end());
        AppendColors(all, std::make_move_iterator(fOwn.begin()), std::make_move_iterator(fOwn.end()));
        fOwn = std::move(all);
        fShared.reset();
    }
    return fOwn;
}

ColorRec& ColorTable::operator[](uint32 uid) {
    if (ColorRec* held = Edit(uid)) return *held;
    return Own(fShared && uid < fShared->back().first)[uid];
}

ColorRec* ColorTable::Edit(uint32 uid) {
    if (!Get(uid)) return nil;
    FlatRecords<ColorRec>& recs = Own(fShared && uid <= fShared->back().first);
    if (recs.end()[-1].first == uid) return &recs.end()[-1].second;
    return recs.Get(uid);
}

void ColorTable::AppendUnordered(uint32 uid, ColorRec&& rec) { Own(true).AppendUnordered(uid, std::move(rec)); }

void ColorTable::Order() {
    if (fOwn.empty()) return;
    Own(true).Order();
}

void ColorTable::ShareDefaults(SharedBlock<Entries>& defaults, bool keep) {
    if (fShared || fOwn.empty()) return;
    if (!defaults) {
        if (!keep) return;
        defaults = SharedBlock<Entries>::Made(
            Entries(std::make_move_iterator(fOwn.begin()), std::make_move_iterator(fOwn.end())));
        fShared = defaults;
        fOwn = FlatRecords<ColorRec>();
        return;
    }
    // the own records begin with the defaults: those are shared
    if (defaults->empty() || fOwn.size() < defaults->size() ||
        !std::equal(defaults->begin(), defaults->end(), fOwn.begin()))
        return;
    FlatRecords<ColorRec> rest;
    rest.Reserve(fOwn.size() - defaults->size());
    AppendColors(rest, std::make_move_iterator(fOwn.begin() + defaults->size()), std::make_move_iterator(fOwn.end()));
    fOwn = std::move(rest);
    fShared = defaults;
}

namespace {
bool IsBefore(const NamedTable::Entry& e, uint32 uid) { return e.first < uid; }
}  // namespace

const NamedRec* NamedTable::Get(uint32 uid) const {
    if (!fEntries) return nil;
    auto it = std::lower_bound(fEntries->begin(), fEntries->end(), uid, &IsBefore);
    return it != fEntries->end() && it->first == uid ? &it->second : nil;
}

NamedTable::Entries& NamedTable::Own() {
    // a table another document (or the defaults) holds too is copied first;
    // every table is made here, not const
    if (!fEntries.IsAlone()) fEntries = SharedBlock<Entries>::Made(fEntries ? *fEntries : Entries());
    return fEntries.Edit();
}

NamedRec& NamedTable::operator[](uint32 uid) {
    Entries& entries = Own();
    if (entries.empty() || entries.back().first < uid) return entries.emplace_back(uid, NamedRec()).second;
    auto it = std::lower_bound(entries.begin(), entries.end(), uid, &IsBefore);
    if (it != entries.end() && it->first == uid) return it->second;
    return entries.emplace(it, uid, NamedRec())->second;
}

void NamedTable::AppendUnordered(uint32 uid, NamedRec&& rec) { Own().emplace_back(uid, std::move(rec)); }

void NamedTable::Order() {
    if (!fEntries) return;
    Entries& entries = Own();
    OrderKeepingTheLast(entries);
    entries.shrink_to_fit();
}

void NamedTable::ShareDefaults(SharedBlock<Entries>& defaults, bool keep) {
    if (!fEntries) return;
    if (!defaults) {
        if (!keep) return;
        if (fEntries.IsAlone()) fEntries.Edit().shrink_to_fit();
        defaults = fEntries;
    } else if (fEntries != defaults && *fEntries == *defaults) {
        fEntries = defaults;
    }
}

namespace {
// The first new document's tables: every new document has the same.
struct DefaultTables {
    SharedBlock<NamedTable::Entries> strokeStyles, objectStyles;
    SharedBlock<ColorTable::Entries> colors;
    // the lists of their UIDs (the swatches share the colours' when equal)
    SharedUIDList::Kept strokeStyleList, objectStyleList, colorList;
};

DefaultTables& Defaults() {
    static DefaultTables defaults;
    return defaults;
}

// Whether the records' UIDs are those of the list, in order.
template <class Entries>
bool HasUIDs(const Entries& entries, const std::vector<UID>& uids) {
    if (entries.size() != uids.size()) return false;
    for (size_t i = 0; i < uids.size(); ++i)
        if (entries[i].first != uids[i].Get()) return false;
    return true;
}

// The document's colour, swatch and style lists share the kept ones when
// equal; with none kept yet and `keep`, the document's become the kept ones.
void ShareDefaultLists(Doc* d, bool keep) {
    DefaultTables& kept = Defaults();
    d->strokeStyles.Share(kept.strokeStyleList, keep);
    d->objectStyles.Share(kept.objectStyleList, keep);
    d->colors.Share(kept.colorList, keep);
    d->swatches.Share(kept.colorList, false);
}
}  // namespace

bool ColorTable::TakeDefaults(const SharedBlock<Entries>& defaults, const std::vector<UID>& uids) {
    if (!defaults || fShared || !fOwn.empty() || !HasUIDs(*defaults, uids)) return false;
    fShared = defaults;
    fOwn = FlatRecords<ColorRec>();
    return true;
}

bool NamedTable::TakeDefaults(const SharedBlock<Entries>& defaults, const std::vector<UID>& uids) {
    if (!defaults || !empty() || !HasUIDs(*defaults, uids)) return false;
    fEntries = defaults;
    return true;
}

void ShareDefaults(Doc* d, bool made) {
    DefaultTables& kept = Defaults();
    d->strokeStyleRecs.ShareDefaults(kept.strokeStyles, made);
    d->objectStyleRecs.ShareDefaults(kept.objectStyles, made);
    d->colorRecs.ShareDefaults(kept.colors, made);
    ShareDefaultLists(d, made);
}

void SetNewDocumentLists(Doc* d, std::vector<UID> strokeStyles, std::vector<UID> objectStyles,
                         std::vector<UID> colors) {
    const DefaultTables& kept = Defaults();
    d->strokeStyles.Assign(std::move(strokeStyles), kept.strokeStyleList);
    d->objectStyles.Assign(std::move(objectStyles), kept.objectStyleList);
    d->colors.Assign(std::move(colors), kept.colorList);
    d->swatches = d->colors;
}

void AssignUIDList(SharedUIDList& list, std::vector<UID> uids) {
    const DefaultTables& kept = Defaults();
    for (const auto* keptList : {&kept.strokeStyleList, &kept.objectStyleList, &kept.colorList})
        if (*keptList && **keptList == uids) {
            list.Assign(std::move(uids), *keptList);
            return;
        }
    list.Assign(std::move(uids), nullptr);
}

bool TakeDefaults(Doc* d) {
    const DefaultTables& kept = Defaults();
    if (!kept.strokeStyles || !kept.objectStyles || !kept.colors) return false;
    if (!d->strokeStyleRecs.empty() || !d->objectStyleRecs.empty() || !d->colorRecs.empty()) return false;
    if (!HasUIDs(*kept.strokeStyles, d->strokeStyles.Get()) || !HasUIDs(*kept.objectStyles, d->objectStyles.Get()) ||
        !HasUIDs(*kept.colors, d->colors.Get()))
        return false;
    d->strokeStyleRecs.TakeDefaults(kept.strokeStyles, d->strokeStyles.Get());
    d->objectStyleRecs.TakeDefaults(kept.objectStyles, d->objectStyles.Get());
    d->colorRecs.TakeDefaults(kept.colors, d->colors.Get());
    return true;
}

namespace {
const DocPrefs& DefaultPrefs() {
    static const DocPrefs defaults;
    return defaults;
}
}  // namespace

const DocPrefs& SharedPrefs::Get() const { return fPrefs ? *fPrefs : DefaultPrefs(); }

void SharedPrefs::Set(const DocPrefs& prefs) {
    // Preferences are the same when they write the same fields.
    auto same = [&prefs](const DocPrefs& o) { return hostfile::IsSameFields(kPreferenceFields, prefs, o); };
    // Each record is compared once: the one held now (the defaults when
    // none is) first.
    if (same(Get())) return;
    if (fPrefs && same(DefaultPrefs())) {
        fPrefs.reset();
        return;
    }
    // The records kept to share, for good: the first few made (documents
    // mostly hold one or two).
    static std::mutex lock;
    static std::vector<SharedBlock<DocPrefs>> kept;
    const size_t kKept = 8;
    std::lock_guard<std::mutex> hold(lock);
    for (const SharedBlock<DocPrefs>& k : kept)
        if (k != fPrefs && same(*k)) {
            fPrefs = k;
            return;
        }
    fPrefs = SharedBlock<DocPrefs>::Made(prefs);
    if (kept.size() < kKept) kept.push_back(fPrefs);
}

const PMString* SwatchName(Doc* d, UID swatch) {
    const ColorRec* c = Find(d->colorRecs, swatch);
    return c ? &c->name : nil;
}

const PMString* UserLayerName(Doc* d, UID layer) {
    LayerRec* l = Find(d->layerRecs, layer);
    return (l && !l->pagesLayer) ? &l->name.Get() : nil;
}

void RebuildNameIndexes(Doc* d) {
    d->swatchNames.Rebuild(d->swatches.Get(), [d](UID s) { return SwatchName(d, s); });
    d->layerNames.Rebuild(d->layers, [d](UID l) { return UserLayerName(d, l); });
}

// Documents of a run mostly hold the same swatches and layers under the
// same UIDs: their indexes are then one, held with the last kept.
void ShareNameIndexes(Doc* d) {
    static std::mutex lock;
    static NameIndex keptSwatches, keptLayers;
    std::lock_guard<std::mutex> hold(lock);
    d->swatchNames.ShareWithKept(keptSwatches);
    d->layerNames.ShareWithKept(keptLayers);
}

UID NewSpread(Doc* d, bool master, int32 at) {
    UID uid = NewObject(d, master ? kMasterPagesBoss : kSpreadBoss);
    if (!uid.IsValid()) return kInvalidUID;
    SpreadRec rec;
    rec.master = master;
    d->spreadRecs[uid.Get()] = rec;
    FewUIDList& list = master ? d->masters : d->spreads;
    if (at < 0 || at > static_cast<int32>(list.size())) at = static_cast<int32>(list.size());
    list.insert(list.begin() + at, uid);
    // a new spread has no pages yet: the page list stays as it is
    AddSpreadLayers(d, uid);
    return uid;
}

UID NewPage(Doc* d, UID spread, int32 at, PMReal w, PMReal h) {
    SpreadRec* s = Find(d->spreadRecs, spread);
    if (!s) return kInvalidUID;
    UID uid = NewObject(d, kPageBoss);
    if (!uid.IsValid()) return kInvalidUID;
    PageRec rec;
    rec.spread = spread;
    rec.width = w;
    rec.height = h;
    d->pageRecs[uid.Get()] = rec;
    s = Find(d->spreadRecs, spread);
    if (at < 0 || at > static_cast<int32>(s->pages.size())) at = static_cast<int32>(s->pages.size());
    s->pages.insert(s->pages.begin() + at, uid);
    PageAppended(d, spread, uid);
    LayoutSpread(d, spread);
    return uid;
}

UID TargetSpreadLayer(Doc* d, const UIDRef& parent) {
    UID uid = parent.GetUID();
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, uid)) {
        LayerRec* l = Find(d->layerRecs, sl->layer);
        return (l && !l->pagesLayer) ? uid : kInvalidUID;
    }
    UID spread;
    if (Find(d->spreadRecs, uid))
        spread = uid;
    else if (PageRec* p = Find(d->pageRecs, uid))
        spread = p->spread;
    if (!spread.IsValid()) return kInvalidUID;
    SpreadRec* s = Find(d->spreadRecs, spread);
    for (UID sl : s->spreadLayers)
        if (SpreadLayerRec* r = Find(d->spreadLayerRecs, sl))
            if (r->layer == d->activeLayer) return sl;
    return kInvalidUID;
}

void AttachChild(Doc* d, UID parent, UID child, int32 at) {
    ChildList* list = nil;
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, parent))
        list = &sl->children;
    else if (ItemRec* p = Find(d->itemRecs, parent))
        list = &p->children;
    if (!list) return;
    if (at < 0 || at > static_cast<int32>(list->size())) at = static_cast<int32>(list->size());
    list->insert(list->begin() + at, child);
    if (ItemRec* c = Find(d->itemRecs, child)) c->parent = parent;
    Touch(d);
}

void DetachChild(Doc* d, UID parent, UID child) {
    ChildList* list = nil;
    if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, parent))
        list = &sl->children;
    else if (ItemRec* p = Find(d->itemRecs, parent))
        list = &p->children;
    if (list) list->erase(std::remove(list->begin(), list->end(), child), list->end());
    Touch(d);
}

void NotifyDeleting(Doc* d, UID uid) {
    for (IDocumentModule* m : HostDocumentFile::GetModules()) m->ObjectDeleting(UIDRef(d->db.get(), uid));
}

void NotifyCopied(Doc* d, UID from, UID to) {
    for (IDocumentModule* m : HostDocumentFile::GetModules())
        m->ObjectCopied(UIDRef(d->db.get(), from), UIDRef(d->db.get(), to));
}

void DeleteObject(Doc* d, UID uid) {
    NotifyDeleting(d, uid);
    d->db->DeleteUID(uid);
    Touch(d);
}

void DeleteItemTree(Doc* d, UID item) {
    ItemRec* r = Find(d->itemRecs, item);
    if (!r) return;
    const ShortUIDList children(r->children.begin(), r->children.end());
    for (UID c : children) DeleteItemTree(d, c);
    r = Find(d->itemRecs, item);
    if (r->parent.IsValid()) DetachChild(d, r->parent, item);
    if (r->story.IsValid()) {
        if (StoryRec* s = Find(d->storyRecs, r->story)) {
            s->frames.erase(std::remove(s->frames.begin(), s->frames.end(), item), s->frames.end());
            if (s->frames.empty()) {
                UID story = r->story;
                DeleteObject(d, story);
                d->storyRecs.erase(story.Get());
                d->stories.erase(std::remove(d->stories.begin(), d->stories.end(), story), d->stories.end());
            }
        }
    }
    r = Find(d->itemRecs, item);
    if (r->link.IsValid()) {
        UID link = r->link;
        DeleteObject(d, link);
        RemoveLinkRecord(d, link);
    }
    DeleteObject(d, item);
    d->itemRecs.erase(item.Get());
    for (auto& e : d->itemRecs)
        if (e.second.overriddenMasterItem == item) {
            e.second.overriddenMasterItem = kInvalidUID;
            e.second.overridePage = kInvalidUID;
        }
}

UID NewStory(Doc* d) {
    UID s = NewObject(d, kTextStoryBoss);
    if (!s.IsValid()) return kInvalidUID;
    d->storyRecs[s.Get()] = StoryRec();
    d->stories.push_back(s);
    return s;
}

namespace {
// Copies the persistent plug-in data of one object onto another.
void CopyPluginData(Doc* d, UID from, UID to) {
    IDataBase::ObjectImage image = d->db->WriteImage(from);
    image.uid = to;
    image.cls = d->db->GetClass(to);
    if (!image.data.empty()) d->db->ReadImage(image);
}
}  // namespace

UID CopyItemTree(Doc* d, UID item, UID newParent, int32 at, const PMMatrix& move) {
    ItemRec* src = Find(d->itemRecs, item);
    if (!src) return kInvalidUID;
    UID copy = NewObject(d, d->db->GetClass(item));
    if (!copy.IsValid()) return kInvalidUID;
    ItemRec rec = *Find(d->itemRecs, item);
    rec.children.clear();
    rec.parent = kInvalidUID;
    rec.matrix = rec.matrix * move;
    rec.overriddenMasterItem = kInvalidUID;
    rec.overridePage = kInvalidUID;
    rec.link = kInvalidUID;
    rec.story = kInvalidUID;
    d->itemRecs[copy.Get()] = rec;
    CopyPluginData(d, item, copy);
    ItemRec* original = Find(d->itemRecs, item);
    if (original->story.IsValid()) {
        UID story = NewStory(d);
        if (StoryRec* s = Find(d->storyRecs, story)) s->frames.push_back(copy);
        Find(d->itemRecs, copy)->story = story;
        NotifyCopied(d, Find(d->itemRecs, item)->story, story);
    }
    if (UID oldLink = Find(d->itemRecs, item)->link; oldLink.IsValid()) {
        if (const LinkRec* lr = Find(LinkRecs(d), oldLink)) {
            LinkRec nl = *lr;
            UID link = NewObject(d, kLinkBoss);
            if (link.IsValid()) {
                nl.item = copy;
                AddLinkRecord(d, link, nl);
                Find(d->itemRecs, copy)->link = link;
            }
        }
    }
    const ChildList& held = Find(d->itemRecs, item)->children;
    const ShortUIDList children(held.begin(), held.end());
    if (newParent.IsValid()) AttachChild(d, newParent, copy, at);
    for (UID c : children) CopyItemTree(d, c, copy, -1, move);
    NotifyCopied(d, item, copy);
    return copy;
}

PMRect ItemPasteboardBounds(Doc* d, UID item) {
    ItemRec* r = Find(d->itemRecs, item);
    if (!r) return PMRect();
    if (r->kind == kGroupItem) {
        bool first = true;
        PMRect u;
        for (UID c : r->children) {
            PMRect b = ItemPasteboardBounds(d, c);
            u = first ? b : u.Union(b);
            first = false;
        }
        return u;
    }
    return r->matrix.TransformRect(r->inner);
}

void ApplyToItemTree(Doc* d, UID item, const std::function<void(ItemRec&)>& fn) {
    ItemRec* r = Find(d->itemRecs, item);
    if (!r) return;
    if (r->kind == kGroupItem) {
        const ShortUIDList children(r->children.begin(), r->children.end());
        for (UID c : children) ApplyToItemTree(d, c, fn);
        return;
    }
    fn(*r);
    const ShortUIDList children(r->children.begin(), r->children.end());  // a frame's image moves with it
    for (UID c : children) ApplyToItemTree(d, c, fn);
}

UID DefaultObjectStyleFor(Doc* d, const ItemRec& r) {
    // Text frames take the text style; every other new item but a group
    // (graphic frames, shapes, lines, images) the graphic one.
    const char* name = "[Basic Graphics Frame]";
    if (r.content == kContentText)
        name = "[Basic Text Frame]";
    else if (r.kind == kGroupItem)
        name = "[None]";
    for (UID s : d->objectStyles)
        if (const NamedRec* n = Find(d->objectStyleRecs, s))
            if (n->name == PMString(name)) return s;
    return kInvalidUID;
}

PMString ColorValueText(const ColorRec& c) {
    PMString out;
    if (c.space == kPMCsCMYK && c.comps.size() == 4) {
        const char* marks[4] = {"c=", "m=", "y=", "k="};
        for (int i = 0; i < 4; ++i) {
            out.Append(marks[i]);
            out.AppendNumber(c.comps[i] * 100);
            out.Append(";");
        }
    } else if (c.space == kPMCsRGB && c.comps.size() == 3) {
        char buf[8];
        int v[3];
        for (int i = 0; i < 3; ++i) v[i] = static_cast<int>(static_cast<float>(c.comps[i] * 255));
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", v[0] & 0xFF, v[1] & 0xFF, v[2] & 0xFF);
        out.Append(buf);
    }
    return out;
}

}  // namespace docmodel

void DeclareModelCommandClasses(const NamedClass* classes, size_t count) {
    ObjectModel& om = ObjectModel::Get();
    for (size_t i = 0; i < count; ++i) {
        const NamedClass& c = classes[i];
        om.DeclareClass(
            BossClassDecl{c.id,
                          kInvalidClass,
                          c.name,
                          kHostPluginID,
                          {{IID_ICOMMAND, kHostModelCommandImpl}, {IID_IHOSTMODELCOMMAND, kHostModelCommandImpl}}});
        om.DefineName(c.name, c.id.Get());
    }
}
