// Document files written against a base document: the file holds only
// what differs from the base (a patch), and the reader applies it to the
// base before it reads the document. Internal to the host library.
//
// A patch is JSON:
// - an object without the keys "$value" and "$length" patches an object
//   member by member: a member holds the patch of the base's member, null
//   removes the member, a member the base lacks is written as a patch of
//   nothing (objects member by member, anything else as it is);
// - {"$value": V} is V as it is (any kind, null too);
// - {"$length": N, "I": P, ...} patches an array: the base's array cut or
//   filled (with null) to N elements, element I patched by P;
// - anything else (numbers, texts, arrays, ...) replaces what the base held.
// Whole numbers compare by value whether signed or not. An array is
// patched element by element when at most half the elements both arrays
// have change (and, grown past twice the base's length, when that is
// shorter than the array itself); else it is written as it is.
// The base documents are fixed texts, part of the file format: they never
// change; a better base is a new one with a new number.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileJSON.h"

namespace docmodel {

// The base of the documents a host writes, and the key of its number in a file.
constexpr int kDocumentBase = 1;
constexpr const char* kBaseKey = "base";

// The base document of the number; null for a number that is none.
std::shared_ptr<const hostfile::JSONText> FindBaseDocument(int64_t number);

// Writes what turns the base into the value given, as the value is given:
// nothing when the two are the same. A member given as SameAsBase() (or
// its patch given whole, GivePatch) is left out of the arrays' plain form,
// so those two are for members of objects outside arrays.
class JSONPatchWriter : public hostfile::JSONSink {
public:
    JSONPatchWriter(std::string* out, hostfile::JSONValue base);
    ~JSONPatchWriter() override;

    // Called when the text written is large and may be taken away (not
    // while Hold is on).
    void SetDrain(std::function<void()> drain) { fDrain = std::move(drain); }
    void Hold(bool on) { fHold = on; }
    // The next value is written as it is, whatever the base holds.
    void TakeAsIs();
    // The patch of the next value, made before ("": the base's value).
    void GivePatch(std::string_view text);
    // Key(key), then GivePatch(patch): a member the base has next, given
    // as the base's, is passed over at once.
    void GiveMemberPatch(std::string_view key, std::string_view patch);
    // What the last member of the outermost object wrote as its value's
    // patch ("" when it was the base's). Valid until the next value.
    std::string_view GetLastMemberPatch() const;
    // The text of the container written as it is that was begun last, for
    // a writer that writes the rest of its members there itself before
    // EndObject; nil when the last value begun is no such container or
    // has members already, or an array open around it needs each value.
    std::string* GetAsIsText();
    // Lets the text written so far go (see SetDrain) when it is large.
    void DrainIfLarge();

    void Null() override;
    void Bool(bool value) override;
    void Int(int64_t value) override;
    void Uint(uint64_t value) override;
    void Real(double value) override;
    void String(std::string_view utf8) override;
    void StringUTF32(std::u32string_view text) override;
    void BeginArray() override;
    void EndArray() override;
    void BeginObject(bool patchKeys = false) override;
    void Key(std::string_view key) override;
    void EndObject() override;
    void SameAsBase() override;

    // A scalar as given.
    struct Scalar;

private:
    struct Frame;
    enum class Mode : uint8_t;
    // Asked for each value: inline, in DocFilePatch.cpp only.
    inline Mode ModeOfNext(hostfile::JSONValue* base);
    inline std::string* Prefix(size_t depth);
    void Open(size_t index);
    inline void WriteScalar(const Scalar& v);
    inline void AfterValue();
    static bool PlainIsSure(const Frame& f);
    void StreamPlain(Frame& f);
    void MakePlain(Frame& f);
    inline void EndLazy();
    inline void BeforeValue();
    void EndRaw();
    inline bool InRaw() const;
    inline Frame& Push(uint8_t kind);
    // The frames of the thread's last writer, for the next to take; nil once
    // the thread's have gone.
    static std::vector<std::unique_ptr<Frame>>* SpareFrames();
    template <class F>
    void Tee(F event);

    std::string* fOut;
    hostfile::JSONValue fBase;
    std::vector<std::unique_ptr<Frame>> fFrames;  // kept for their buffers
    size_t fDepth = 0;
    std::vector<size_t> fTees;  // the array patches open: each keeps its array's plain text
    bool fTopAsIs = false;
    std::function<void()> fDrain;
    bool fHold = false;
    size_t fMemberStart = 0;
    bool fMemberWritten = false;
    std::string_view fLastMember;
};

// The patch (a whole file) applied to the base, without the key "base":
// the document whole.
std::shared_ptr<const hostfile::JSONText> ApplyPatch(std::shared_ptr<const hostfile::JSONText> base,
                                                     std::shared_ptr<const hostfile::JSONText> patch);

}  // namespace docmodel
