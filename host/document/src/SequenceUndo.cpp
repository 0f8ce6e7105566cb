/*
 * Collects, for each database touched, the UIDs made and copies of item records while a sequence
 * is open, then uses them to roll the model back or drops them. A static installer hands the
 * single keeper to CmdUtils during static initialisation. Begin empties and opens the log, Keep
 * and NoteNew fill it and do nothing while it is closed, and Undo or Commit closes and empties it.
 * The UID sets beside the lists make sure that a UID enters each list once.
 */
#include "SequenceUndo.h"

#include <algorithm>
#include <unordered_set>

namespace docmodel {
namespace {

// One document's part of the open sequence.
struct DocUndo {
    // The serial goes with the raw pointer because an address can be used again: Undo asks IsLive
    // about the pair before it follows db, and skips the entry when that fails.
    IDataBase* db = nil;
    uint64 serial = 0;
    std::vector<UID> made;                      // in the order made
    std::vector<std::pair<UID, ItemRec>> kept;  // the records before the first command that named them
    std::unordered_set<uint32> keptUIDs, madeUIDs;
};

class ModelSequenceKeeper : public CmdUtils::ISequenceKeeper {
public:
    void Begin() override {
        fDocs.clear();
        fOpen = true;
    }
    void Keep(const UIDList& items) override {
        if (!fOpen) return;
        Doc* d = FindDoc(items.GetDataBase());
        if (!d) return;
        DocUndo& u = Of(d);
        for (int32 i = 0; i < items.Length(); ++i) {
            const UID uid = items.At(i);
            // An item made in the sequence needs no record, since Undo deletes it. One kept
            // already must not be kept again: if two commands move it, only the record from before
            // the first move is the right one to restore.
            if (u.madeUIDs.count(uid.Get()) || u.keptUIDs.count(uid.Get())) continue;
            ItemRec* r = Find(d->itemRecs, uid);
            if (!r) continue;
            u.keptUIDs.insert(uid.Get());
            u.kept.emplace_back(uid, *r);
        }
    }
    void Undo() override {
        // Closed first, so that a Keep or NoteNew call reached from the deletions below cannot add
        // to fDocs while it is being walked.
        fOpen = false;
        for (DocUndo& u : fDocs) {
            if (!IDataBase::IsLive(u.db, u.serial)) continue;
            Doc* d = FindDoc(u.db);
            if (!d) continue;
            // What was made goes (an item with everything inside it), then
            // the named items take back their records.
            for (UID uid : u.made) {
                // A child made after its parent is in the list too, and may have gone with the
                // parent's tree, hence the lookup before each deletion.
                if (Find(d->itemRecs, uid)) DeleteItemTree(d, uid);
            }
            // The second pass deals with new stories and links; UIDs the first pass has already
            // deleted fail the validity test.
            for (UID uid : u.made) {
                if (!u.db->IsValidUID(uid)) continue;
                if (Find(d->storyRecs, uid)) {
                    d->storyRecs.erase(uid.Get());
                    d->stories.erase(std::remove(d->stories.begin(), d->stories.end(), uid), d->stories.end());
                } else if (Find(LinkRecs(d), uid)) {
                    RemoveLinkRecord(d, uid);
                } else {
                    continue;  // pages, spreads, swatches and the like stay
                }
                DeleteObject(d, uid);
            }
            for (auto& kept : u.kept) {
                ItemRec* r = Find(d->itemRecs, kept.first);
                if (!r) continue;
                // Children made inside the sequence are gone; children it
                // moved elsewhere keep their new place.
                *r = kept.second;
                ChildList children;
                for (UID c : r->children)
                    if (ItemRec* cr = Find(d->itemRecs, c))
                        if (cr->parent == kept.first) children.push_back(c);
                r->children = std::move(children);
            }
            ++d->layoutRevision;
            Touch(d);
        }
        fDocs.clear();
    }
    void Commit() override {
        fOpen = false;
        fDocs.clear();
    }
    void NoteNew(Doc* d, UID uid) {
        if (!fOpen) return;
        DocUndo& u = Of(d);
        if (u.madeUIDs.insert(uid.Get()).second) u.made.push_back(uid);
    }

private:
    DocUndo& Of(Doc* d) {
        for (DocUndo& u : fDocs)
            if (u.db == d->db.get() && u.serial == d->db->GetSerial()) return u;
        fDocs.emplace_back();
        fDocs.back().db = d->db.get();
        fDocs.back().serial = d->db->GetSerial();
        return fDocs.back();
    }
    bool fOpen = false;
    std::vector<DocUndo> fDocs;
};

ModelSequenceKeeper& Keeper() {
    // Built on first call, so the keeper exists whenever the installer or NoteNewObject asks for
    // it, whatever the order of static initialisation.
    static ModelSequenceKeeper keeper;
    return keeper;
}

struct KeeperInstaller {
    KeeperInstaller() { CmdUtils::SetSequenceKeeper(&Keeper()); }
} gKeeperInstaller;

}  // namespace

void NoteNewObject(Doc* d, UID uid) { Keeper().NoteNew(d, uid); }

}  // namespace docmodel
