// Patches of documents against a base document: written as the document
// is given, applied to the base when it is read.
#include "DocFilePatch.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "ShortBytes.h"
#include "ThreadKept.h"

using hostfile::AppendJSONInt;
using hostfile::AppendJSONKey;
using hostfile::AppendJSONReal;
using hostfile::AppendJSONString;
using hostfile::AppendJSONUint;
using hostfile::JSONValue;
using hostfile::JSONWriter;

namespace docmodel {

namespace {
const char* const kValueKey = "$value";
const char* const kLengthKey = "$length";
}  // namespace

// How the next value is written: as what turns the base's value into it,
// as a patch of nothing (an object member by member, null and objects with
// patch keys as {"$value": V}, anything else as it is), as it is, or not at
// all (only its plain form is kept, by the arrays around it).
enum class JSONPatchWriter::Mode : uint8_t { kPatch, kLiteral, kAsIs, kSkip };

struct JSONPatchWriter::Scalar {
    enum Kind { kNull, kBool, kInt, kUint, kReal, kString } kind;
    explicit Scalar(Kind k) : kind(k) {}
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::string_view s;
};

struct JSONPatchWriter::Frame {
    enum Kind : uint8_t {
        kObjectPatch,    // an object against the base's object, member by member
        kArrayPatch,     // an array against the base's array
        kLiteralObject,  // an object as a patch of nothing
        kAsIs,           // a container written as it is, all below it too
        kCapture,        // an object with patch keys against the base's object: kept whole, then compared
        kSkip,           // a container only the arrays around it write
    } kind = kObjectPatch;
    JSONValue base;
    std::string* target = nullptr;  // where its text goes
    // kObjectPatch
    size_t baseSize = 0;  // the base's members
    size_t nextBase = 0;  // the base's members before it were met
    bool opened = false;  // its "{" is written
    bool keyPending = false;
    std::string_view key;  // the base's key, or ownKey
    std::string ownKey;
    size_t members = 0;
    Mode childMode = Mode::kPatch;
    JSONValue childBase;
    // kLiteralObject
    bool any = false;
    // kAsIs, kCapture, kSkip: the containers open in it
    size_t depth = 0;
    bool wrapped = false;  // kAsIs: inside {"$value": ...}
    // kAsIs, kCapture: the writer of the container; kArrayPatch: of its plain text
    bool writes = false;
    std::unique_ptr<JSONWriter> writer;
    JSONWriter& WriteInto(std::string* text) {
        if (!writer)
            writer = std::make_unique<JSONWriter>(text);
        else
            writer->Reset(text);
        writes = true;
        return *writer;
    }
    // kArrayPatch: the plain array, and the elements' patches one after
    // another with (index, start, end) of each; kCapture: the object
    std::string plain;
    std::string patches;
    struct Chunk {
        size_t index, start, end;
    };
    std::vector<Chunk> chunks;
    size_t count = 0, changed = 0, chunkStart = 0;
    // kArrayPatch: what the chunks' keys and separators add to the patch
    size_t keysSize = 0;
    // kArrayPatch: the plain form is sure to be written (see PlainIsSure), so
    // its text goes out as it is made and no patch is kept
    bool streaming = false;
    // kArrayPatch: each element so far is a scalar the same as the base's, so
    // the plain text of them is the base's, made only when it may be needed
    // (MakePlain); most arrays are the base's throughout
    bool lazy = false;
};

// The frames of the thread's last writer, with their buffers: a run writes
// many files, and each writer takes them instead of making its own.
std::vector<std::unique_ptr<JSONPatchWriter::Frame>>* JSONPatchWriter::SpareFrames() {
    return ThreadKept<std::vector<std::unique_ptr<Frame>>>::Get();
}

namespace {
// A frame's buffer above this is let go of, not kept for the next writer.
constexpr size_t kFrameBufferKeptAtMost = 64 * 1024;
}  // namespace

namespace {
// The list of open array patches of the thread's last writer, kept for its
// room as the frames are.
struct SpareTees {
    std::vector<size_t> list;
};
}  // namespace

JSONPatchWriter::JSONPatchWriter(std::string* out, JSONValue base)
    : fOut(out), fBase(base) {
    if (std::vector<std::unique_ptr<Frame>>* spare = SpareFrames()) {
        fFrames = std::move(*spare);
        spare->clear();
    }
    if (SpareTees* spare = ThreadKept<SpareTees>::Get()) fTees.swap(spare->list);
}

JSONPatchWriter::~JSONPatchWriter() {
    if (SpareTees* spare = ThreadKept<SpareTees>::Get(); spare && spare->list.capacity() < fTees.capacity()) {
        fTees.clear();
        fTees.swap(spare->list);
    }
    std::vector<std::unique_ptr<Frame>>* spare = SpareFrames();
    if (!spare || spare->size() >= fFrames.size()) return;
    for (std::unique_ptr<Frame>& f : fFrames) {
        if (f->plain.capacity() > kFrameBufferKeptAtMost) std::string().swap(f->plain);
        if (f->patches.capacity() > kFrameBufferKeptAtMost) std::string().swap(f->patches);
        if (f->chunks.capacity() * sizeof(Frame::Chunk) > kFrameBufferKeptAtMost)
            std::vector<Frame::Chunk>().swap(f->chunks);
    }
    *spare = std::move(fFrames);
}

void JSONPatchWriter::TakeAsIs() {
    if (fDepth == 0)
        fTopAsIs = true;
    else if (fFrames[fDepth - 1]->kind == Frame::kObjectPatch)
        fFrames[fDepth - 1]->childMode = Mode::kAsIs;
}

std::string_view JSONPatchWriter::GetLastMemberPatch() const { return fLastMember; }

std::string* JSONPatchWriter::GetAsIsText() {
    if (fDepth == 0 || !fTees.empty()) return nullptr;
    Frame& f = *fFrames[fDepth - 1];
    if (f.kind != Frame::kAsIs || f.depth != 1 || !f.writes) return nullptr;
    // its "{" last: none of its members is written (a member's text never
    // ends so)
    std::string& text = f.writer->Text();
    return !text.empty() && text.back() == '{' ? &text : nullptr;
}

void JSONPatchWriter::DrainIfLarge() {
    if (fDrain && !fHold && fOut->size() >= (1u << 16)) fDrain();
}

inline JSONPatchWriter::Frame& JSONPatchWriter::Push(uint8_t kind) {
    if (fFrames.size() == fDepth) fFrames.push_back(std::make_unique<Frame>());
    Frame& f = *fFrames[fDepth++];
    f.kind = static_cast<Frame::Kind>(kind);
    f.base = JSONValue();
    f.target = nullptr;
    f.baseSize = 0;
    f.nextBase = 0;
    f.opened = false;
    f.keyPending = false;
    f.members = 0;
    f.childMode = Mode::kPatch;
    f.childBase = JSONValue();
    f.any = false;
    f.depth = 0;
    f.wrapped = false;
    f.writes = false;
    f.plain.clear();
    f.patches.clear();
    f.chunks.clear();
    f.count = f.changed = f.chunkStart = 0;
    f.keysSize = 0;
    f.streaming = false;
    f.lazy = false;
    return f;
}

inline bool JSONPatchWriter::InRaw() const {
    if (fDepth == 0) return false;
    const Frame::Kind k = fFrames[fDepth - 1]->kind;
    return k == Frame::kAsIs || k == Frame::kCapture || k == Frame::kSkip;
}

template <class F>
void JSONPatchWriter::Tee(F event) {
    for (size_t i : fTees) {
        Frame& f = *fFrames[i];
        if (!f.lazy) event(*f.writer);
    }
}

// The plain text of a lazy array's elements so far, from the base's (the
// same values: the same text).
void JSONPatchWriter::MakePlain(Frame& f) {
    f.lazy = false;
    for (size_t k = 0; k < f.count; ++k) f.base.GetElement(k).WriteTo(*f.writer);
}

// Before a value that is not surely the base's scalar: the array around it
// makes its plain text so far.
void JSONPatchWriter::EndLazy() {
    if (fDepth == 0) return;
    Frame& f = *fFrames[fDepth - 1];
    if (f.lazy) MakePlain(f);
}

inline JSONPatchWriter::Mode JSONPatchWriter::ModeOfNext(JSONValue* base) {
    *base = JSONValue();
    if (fDepth == 0) {
        const bool asIs = fTopAsIs;
        fTopAsIs = false;
        *base = fBase;
        return asIs ? Mode::kAsIs : Mode::kPatch;
    }
    Frame& f = *fFrames[fDepth - 1];
    switch (f.kind) {
        case Frame::kObjectPatch:
            *base = f.childBase;
            return f.childMode;
        case Frame::kArrayPatch:
            // written as it is, or not at all
            if (f.base.GetSize() == 0 || f.streaming) return Mode::kSkip;
            if (f.count < f.base.GetSize()) {
                *base = f.base.GetElement(f.count);
                return Mode::kPatch;
            }
            return Mode::kLiteral;
        case Frame::kLiteralObject:
            return Mode::kLiteral;
        default:
            return Mode::kAsIs;
    }
}

// Makes the object patch at `index` ready for its pending member: its "{",
// the comma and the key.
void JSONPatchWriter::Open(size_t index) {
    Frame& f = *fFrames[index];
    if (!f.opened) {
        f.target = Prefix(index);
        f.target->push_back('{');
        f.opened = true;
    }
    if (f.keyPending) {
        AppendJSONKey(*f.target, f.key, f.members++ > 0);
        f.keyPending = false;
        if (index == 0) {
            fMemberStart = f.target->size();
            fMemberWritten = true;
        }
    }
}

// Where the text of a value at `depth` (the frames below it) goes, with
// what must come before it written.
inline std::string* JSONPatchWriter::Prefix(size_t depth) {
    if (depth == 0) return fOut;
    Frame& f = *fFrames[depth - 1];
    switch (f.kind) {
        case Frame::kObjectPatch:
            Open(depth - 1);
            return f.target;
        case Frame::kArrayPatch:
            return &f.patches;
        default:  // kLiteralObject: the key is written
            return f.target;
    }
}

namespace {
size_t DecimalDigits(size_t n) {
    size_t digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}
}  // namespace

// Whether the array's plain form is sure to be written whatever elements
// follow. Past the base's elements each element costs the patch its key
// and its text as a patch of nothing (never shorter than its plain text),
// and the plain form a comma and its plain text: once the array has grown
// past twice the base's length with a plain text no longer than the patch
// so far, the patch can only fall further behind.
bool JSONPatchWriter::PlainIsSure(const Frame& f) {
    const size_t length = f.base.GetSize();
    if (f.count == 0 || f.count < length) return false;
    if (length == 0 || 2 * f.changed > length) return true;
    if (f.count <= 2 * length) return false;
    const size_t patchSoFar = std::strlen("{\"$length\":") + DecimalDigits(f.count) + f.keysSize + f.patches.size();
    return f.plain.size() <= patchSoFar;
}

// The array's plain text so far goes where its value goes, and the rest
// of it is written there as it is made: a long element is written once.
void JSONPatchWriter::StreamPlain(Frame& f) {
    if (f.lazy) MakePlain(f);
    std::string* to = Prefix(fDepth - 1);
    to->append(f.plain);
    f.plain.clear();
    f.writer->Redirect(to);
}

// An element of an array the base holds empty: the array is written as it
// is (its patch, each element under its key, is longer), so it goes out
// from its first element on.
inline void JSONPatchWriter::BeforeValue() {
    if (fDepth == 0) return;
    Frame& f = *fFrames[fDepth - 1];
    if (f.kind != Frame::kArrayPatch || f.streaming || f.base.GetSize() != 0) return;
    f.streaming = true;
    StreamPlain(f);
}

inline void JSONPatchWriter::AfterValue() {
    if (fDepth == 0) return;
    Frame& f = *fFrames[fDepth - 1];
    if (f.kind == Frame::kArrayPatch) {
        if (!f.streaming && f.patches.size() > f.chunkStart) {
            f.chunks.push_back(Frame::Chunk{f.count, f.chunkStart, f.patches.size()});
            f.keysSize += std::strlen(",\"\":") + DecimalDigits(f.count);
            if (f.count < f.base.GetSize()) ++f.changed;
        }
        ++f.count;
        f.chunkStart = f.patches.size();
        if (!f.streaming && PlainIsSure(f)) {
            f.streaming = true;
            std::string().swap(f.patches);
            std::vector<Frame::Chunk>().swap(f.chunks);
            f.chunkStart = 0;
        }
        if (f.streaming) StreamPlain(f);
    } else if (f.kind == Frame::kObjectPatch) {
        f.keyPending = false;
        if (fDepth == 1) {
            fLastMember = fMemberWritten && fOut->size() >= fMemberStart
                              ? std::string_view(fOut->data() + fMemberStart, fOut->size() - fMemberStart)
                              : "";
            fMemberWritten = false;
        }
    }
    if (fDrain && !fHold && fOut->size() >= (1u << 16)) fDrain();
}

namespace {

// Whether the scalar reads as the base's value does: whole numbers by
// value whether signed or not, reals to the bit.
bool IsSameScalar(JSONValue base, const JSONPatchWriter::Scalar& v) {
    switch (v.kind) {
        case JSONPatchWriter::Scalar::kNull:
            return base.Exists() && base.IsNull();
        case JSONPatchWriter::Scalar::kBool:
            return base.IsBoolean() && base.GetBool() == v.b;
        case JSONPatchWriter::Scalar::kInt:
            if (!base.IsInteger()) return false;
            if (base.IsUnsigned()) return v.i >= 0 && static_cast<uint64_t>(v.i) == base.GetUint64();
            return base.GetInt64() == v.i;
        case JSONPatchWriter::Scalar::kUint:
            if (!base.IsInteger()) return false;
            if (base.IsUnsigned()) return base.GetUint64() == v.u;
            return base.GetInt64() >= 0 && static_cast<uint64_t>(base.GetInt64()) == v.u;
        case JSONPatchWriter::Scalar::kReal: {
            if (!base.IsReal()) return false;
            const double x = base.GetDouble();
            return std::memcmp(&x, &v.d, sizeof x) == 0;
        }
        case JSONPatchWriter::Scalar::kString:
            return base.IsString() && base.GetString() == v.s;
    }
    return false;
}

void AppendScalar(std::string& out, const JSONPatchWriter::Scalar& v) {
    switch (v.kind) {
        case JSONPatchWriter::Scalar::kNull:
            out.append("null");
            break;
        case JSONPatchWriter::Scalar::kBool:
            out.append(v.b ? "true" : "false");
            break;
        case JSONPatchWriter::Scalar::kInt:
            AppendJSONInt(out, v.i);
            break;
        case JSONPatchWriter::Scalar::kUint:
            AppendJSONUint(out, v.u);
            break;
        case JSONPatchWriter::Scalar::kReal:
            AppendJSONReal(out, v.d);
            break;
        case JSONPatchWriter::Scalar::kString:
            AppendJSONString(out, v.s);
            break;
    }
}

void WriteTo(JSONWriter& w, const JSONPatchWriter::Scalar& v) {
    switch (v.kind) {
        case JSONPatchWriter::Scalar::kNull:
            w.Null();
            break;
        case JSONPatchWriter::Scalar::kBool:
            w.Bool(v.b);
            break;
        case JSONPatchWriter::Scalar::kInt:
            w.Int(v.i);
            break;
        case JSONPatchWriter::Scalar::kUint:
            w.Uint(v.u);
            break;
        case JSONPatchWriter::Scalar::kReal:
            w.Real(v.d);
            break;
        case JSONPatchWriter::Scalar::kString:
            w.String(v.s);
            break;
    }
}

}  // namespace

inline void JSONPatchWriter::WriteScalar(const Scalar& v) {
    if (fDepth > 0) {
        Frame& f = *fFrames[fDepth - 1];
        if (f.lazy) {
            // the base's element again, in an array the base's so far with
            // no other array open to keep its plain text: nothing to write
            if (IsSameScalar(f.base.GetElement(f.count), v)) {
                if (fTees.size() == 1) {
                    AfterValue();
                    return;
                }
            } else {
                MakePlain(f);
            }
        }
    }
    BeforeValue();
    Tee([&](JSONWriter& w) { WriteTo(w, v); });
    if (InRaw()) {
        Frame& f = *fFrames[fDepth - 1];
        if (f.writes) WriteTo(*f.writer, v);
        return;
    }
    JSONValue base;
    const Mode mode = ModeOfNext(&base);
    switch (mode) {
        case Mode::kSkip:
            break;
        case Mode::kAsIs:
            AppendScalar(*Prefix(fDepth), v);
            break;
        case Mode::kPatch:
            if (IsSameScalar(base, v)) break;
            [[fallthrough]];
        case Mode::kLiteral: {
            std::string& out = *Prefix(fDepth);
            if (v.kind == Scalar::kNull)
                out.append("{\"$value\":null}");
            else
                AppendScalar(out, v);
            break;
        }
    }
    AfterValue();
}

void JSONPatchWriter::Null() { WriteScalar(Scalar(Scalar::kNull)); }

void JSONPatchWriter::Bool(bool value) {
    Scalar v(Scalar::kBool);
    v.b = value;
    WriteScalar(v);
}

void JSONPatchWriter::Int(int64_t value) {
    Scalar v(Scalar::kInt);
    v.i = value;
    WriteScalar(v);
}

void JSONPatchWriter::Uint(uint64_t value) {
    Scalar v(Scalar::kUint);
    v.u = value;
    WriteScalar(v);
}

void JSONPatchWriter::Real(double value) {
    Scalar v(Scalar::kReal);
    v.d = value;
    WriteScalar(v);
}

void JSONPatchWriter::String(std::string_view utf8) {
    Scalar v(Scalar::kString);
    v.s = utf8;
    WriteScalar(v);
}

// Written straight from the code points, but where the text may be the
// base's: that compares as UTF-8.
void JSONPatchWriter::StringUTF32(std::u32string_view text) {
    if (fDepth == 0) {
        JSONSink::StringUTF32(text);
        return;
    }
    if (!InRaw()) {
        JSONValue base;
        if (ModeOfNext(&base) == Mode::kPatch && base.IsString()) {
            JSONSink::StringUTF32(text);
            return;
        }
    }
    BeforeValue();
    EndLazy();
    Tee([&](JSONWriter& w) { w.StringUTF32(text); });
    if (InRaw()) {
        Frame& f = *fFrames[fDepth - 1];
        if (f.writes) f.writer->StringUTF32(text);
        return;
    }
    JSONValue base;
    if (ModeOfNext(&base) != Mode::kSkip) AppendJSONString(*Prefix(fDepth), text);
    AfterValue();
}

void JSONPatchWriter::BeginArray() {
    BeforeValue();
    EndLazy();
    Tee([](JSONWriter& w) { w.BeginArray(); });
    if (InRaw()) {
        Frame& f = *fFrames[fDepth - 1];
        ++f.depth;
        if (f.writes) f.writer->BeginArray();
        return;
    }
    JSONValue base;
    const Mode mode = ModeOfNext(&base);
    if (mode == Mode::kSkip) {
        Push(Frame::kSkip).depth = 1;
        return;
    }
    if (mode == Mode::kPatch && base.IsArray()) {
        Frame& f = Push(Frame::kArrayPatch);
        f.base = base;
        f.WriteInto(&f.plain).BeginArray();
        f.lazy = base.GetSize() > 0;
        fTees.push_back(fDepth - 1);
        return;
    }
    // as it is: an array is its own patch of nothing, and replaces what is not an array
    std::string* target = Prefix(fDepth);
    Frame& f = Push(Frame::kAsIs);
    f.depth = 1;
    f.WriteInto(target).BeginArray();
}

void JSONPatchWriter::BeginObject(bool patchKeys) {
    BeforeValue();
    EndLazy();
    Tee([&](JSONWriter& w) { w.BeginObject(patchKeys); });
    if (InRaw()) {
        Frame& f = *fFrames[fDepth - 1];
        ++f.depth;
        if (f.writes) f.writer->BeginObject(patchKeys);
        return;
    }
    JSONValue base;
    Mode mode = ModeOfNext(&base);
    if (mode == Mode::kPatch && !base.IsObject()) mode = Mode::kLiteral;
    switch (mode) {
        case Mode::kSkip:
            Push(Frame::kSkip).depth = 1;
            return;
        case Mode::kPatch:
            if (patchKeys) {
                Frame& f = Push(Frame::kCapture);
                f.base = base;
                f.depth = 1;
                f.WriteInto(&f.plain).BeginObject(true);
            } else {
                Frame& f = Push(Frame::kObjectPatch);
                f.base = base;
                f.baseSize = base.GetSize();
            }
            return;
        case Mode::kAsIs: {
            std::string* target = Prefix(fDepth);
            Frame& f = Push(Frame::kAsIs);
            f.depth = 1;
            f.WriteInto(target).BeginObject(patchKeys);
            return;
        }
        case Mode::kLiteral: {
            std::string* target = Prefix(fDepth);
            if (patchKeys) {
                target->append("{\"$value\":");
                Frame& f = Push(Frame::kAsIs);
                f.depth = 1;
                f.wrapped = true;
                f.WriteInto(target).BeginObject(true);
                return;
            }
            target->push_back('{');
            Push(Frame::kLiteralObject).target = target;
            return;
        }
    }
}

namespace {
// Orders the keys as their bytes do (std::string_view::compare's sign): a
// key is most often the base's next one, and short, so it is compared in
// place, by words.
inline int CompareKeys(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && hostbytes::IsSameBytes(a.data(), b.data(), a.size())) return 0;
    return a.compare(b);
}
}  // namespace

void JSONPatchWriter::Key(std::string_view key) {
    Tee([&](JSONWriter& w) { w.Key(key); });
    Frame& f = *fFrames[fDepth - 1];
    switch (f.kind) {
        case Frame::kAsIs:
        case Frame::kCapture:
            f.writer->Key(key);
            return;
        case Frame::kSkip:
            return;
        case Frame::kLiteralObject:
            AppendJSONKey(*f.target, key, f.any);
            f.any = true;
            return;
        case Frame::kObjectPatch: {
            // the base's members before it are gone
            const size_t count = f.baseSize;
            int order = 1;  // of the base's next key to this one
            std::string_view baseKey;
            while (f.nextBase < count) {
                baseKey = f.base.GetKeyAt(f.nextBase);
                order = CompareKeys(baseKey, key);
                if (order >= 0) break;
                f.key = baseKey;
                f.keyPending = true;
                Open(fDepth - 1);
                f.target->append("null");
                ++f.nextBase;
            }
            if (f.nextBase < count && order == 0) {
                f.childMode = Mode::kPatch;
                f.childBase = f.base.GetValueAt(f.nextBase);
                ++f.nextBase;
                f.key = baseKey;  // lives as long as the base
            } else {
                f.childMode = Mode::kLiteral;
                f.childBase = JSONValue();
                f.ownKey.assign(key);
                f.key = f.ownKey;
            }
            f.keyPending = true;
            if (fDepth == 1) {
                fMemberWritten = false;
                fLastMember = std::string_view();
            }
            return;
        }
        case Frame::kArrayPatch:
            return;  // never: arrays have no keys
    }
}

// Ends the container that a raw frame (as it is, captured or skipped) began.
void JSONPatchWriter::EndRaw() {
    Frame& f = *fFrames[fDepth - 1];
    if (--f.depth > 0) {
        if (fDrain && !fHold && fOut->size() >= (1u << 16)) fDrain();
        return;
    }
    const Frame::Kind kind = f.kind;
    if (kind == Frame::kAsIs && f.wrapped) f.writer->Text().push_back('}');
    std::string captured;
    JSONValue base;
    if (kind == Frame::kCapture) {
        captured.swap(f.plain);
        base = f.base;
    }
    --fDepth;
    if (kind == Frame::kCapture && captured != base.GetText()) {
        std::string& out = *Prefix(fDepth);
        out.append("{\"$value\":");
        out.append(captured);
        out.push_back('}');
    }
    AfterValue();
}

void JSONPatchWriter::EndObject() {
    Tee([](JSONWriter& w) { w.EndObject(); });
    Frame& f = *fFrames[fDepth - 1];
    switch (f.kind) {
        case Frame::kAsIs:
        case Frame::kCapture:
            f.writer->EndObject();
            EndRaw();
            return;
        case Frame::kSkip:
            EndRaw();
            return;
        case Frame::kLiteralObject:
            f.target->push_back('}');
            --fDepth;
            AfterValue();
            return;
        case Frame::kObjectPatch: {
            const size_t count = f.baseSize;
            for (; f.nextBase < count; ++f.nextBase) {
                f.key = f.base.GetKeyAt(f.nextBase);
                f.keyPending = true;
                Open(fDepth - 1);
                f.target->append("null");
            }
            if (f.opened) f.target->push_back('}');
            --fDepth;
            AfterValue();
            return;
        }
        case Frame::kArrayPatch:
            return;  // never
    }
}

void JSONPatchWriter::EndArray() {
    // cut short: its plain text is made, as for any array not the base's
    if (Frame& top = *fFrames[fDepth - 1]; top.lazy && top.count != top.base.GetSize()) MakePlain(top);
    Tee([](JSONWriter& w) { w.EndArray(); });
    Frame& f = *fFrames[fDepth - 1];
    if (f.kind != Frame::kArrayPatch) {
        if (f.writes) f.writer->EndArray();
        EndRaw();
        return;
    }
    fTees.pop_back();
    const size_t n = f.count;
    const size_t length = f.base.GetSize();
    const size_t common = std::min(length, n);
    std::string* chosen = nullptr;
    std::string patch;
    if (f.streaming) {
        chosen = &f.plain;  // the rest of it
    } else if (f.changed == 0 && length == n) {
        // the base's
    } else if (length == 0 || 2 * f.changed > common) {
        chosen = &f.plain;
    } else {
        // element by element, the keys in text order
        std::vector<std::pair<std::string, const Frame::Chunk*>> keyed;
        keyed.reserve(f.chunks.size());
        for (const Frame::Chunk& c : f.chunks) keyed.emplace_back(std::to_string(c.index), &c);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        patch.append("{\"$length\":");
        AppendJSONUint(patch, n);
        for (const auto& e : keyed) {
            patch.append(",\"");
            patch.append(e.first);
            patch.append("\":");
            patch.append(f.patches, e.second->start, e.second->end - e.second->start);
        }
        patch.push_back('}');
        // mostly grown: the shorter of the two (each element's key costs)
        chosen = (n - common > common && f.plain.size() <= patch.size()) ? &f.plain : &patch;
    }
    --fDepth;
    if (chosen) Prefix(fDepth)->append(*chosen);
    AfterValue();
}

void JSONPatchWriter::SameAsBase() {
    if (InRaw()) return;
    EndLazy();
    JSONValue base;
    ModeOfNext(&base);
    AfterValue();
}

void JSONPatchWriter::GivePatch(std::string_view text) {
    EndLazy();
    JSONValue base;
    ModeOfNext(&base);
    if (!text.empty()) Prefix(fDepth)->append(text.data(), text.size());
    AfterValue();
}

void JSONPatchWriter::GiveMemberPatch(std::string_view key, std::string_view patch) {
    if (patch.empty() && fDepth > 0 && fTees.empty()) {
        Frame& f = *fFrames[fDepth - 1];
        if (f.kind == Frame::kObjectPatch && f.nextBase < f.baseSize) {
            const std::string_view baseKey = f.base.GetKeyAt(f.nextBase);
            if (CompareKeys(baseKey, key) == 0) {
                // the base's member as it is: nothing of it is written
                ++f.nextBase;
                f.keyPending = false;
                if (fDepth == 1) {
                    fMemberWritten = false;
                    fLastMember = "";
                }
                if (fDrain && !fHold && fOut->size() >= (1u << 16)) fDrain();
                return;
            }
        }
    }
    Key(key);
    GivePatch(patch);
}

// ---------------------------------------------------------------- applying

namespace {

using hostfile::JSONTextMaker;

// The index of an array patch's key; false for a key that is none.
bool IndexOf(std::string_view key, size_t length, size_t* index) {
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const unsigned long long n = std::stoull(std::string(key));
    if (n >= length) return false;
    *index = static_cast<size_t>(n);
    return true;
}

void Apply(JSONTextMaker& out, JSONValue base, JSONValue patch, bool top = false);

// The value of `base` with each of the patches applied in turn.
void ApplyEach(JSONTextMaker& out, JSONValue base, const std::vector<JSONValue>& patches) {
    if (patches.size() == 1) {
        Apply(out, base, patches[0]);
        return;
    }
    // a key given as two texts of one index ("1" and "01"): each patch on
    // what the one before made
    std::shared_ptr<const hostfile::JSONText> made;
    for (size_t i = 0; i + 1 < patches.size(); ++i) {
        JSONTextMaker step;
        step.Keep(made);
        Apply(step, base, patches[i]);
        made = step.Finish();
        base = made->GetRoot();
        out.Keep(made);
    }
    Apply(out, base, patches.back());
}

void ApplyToArray(JSONTextMaker& out, JSONValue base, JSONValue patch) {
    const JSONValue length = patch.GetMember(kLengthKey);
    const size_t have = base.IsArray() ? base.GetSize() : 0;
    // every element past the base's is in the patch: a length beyond that is no patch
    if (!length.IsUnsigned() || length.GetUint64() > have + patch.GetSize() - 1) {
        out.Null();
        return;
    }
    const size_t n = static_cast<size_t>(length.GetUint64());
    std::map<size_t, std::vector<JSONValue>> at;
    for (size_t k = 0; k < patch.GetSize(); ++k) {
        const std::string_view key = patch.GetKeyAt(k);
        if (key == kLengthKey) continue;
        size_t i = 0;
        if (!IndexOf(key, n, &i)) {
            out.Null();
            return;
        }
        at[i].push_back(patch.GetValueAt(k));
    }
    out.BeginArray();
    for (size_t i = 0; i < n; ++i) {
        const JSONValue element = i < have ? base.GetElement(i) : JSONValue();
        auto it = at.find(i);
        if (it != at.end())
            ApplyEach(out, element, it->second);
        else if (element.Exists())
            out.Link(element);
        else
            out.Null();
    }
    out.EndArray();
}

void Apply(JSONTextMaker& out, JSONValue base, JSONValue patch, bool top) {
    // what needs no patching is taken as it is
    if (!patch.IsObject() || (!top && !base.IsObject() && patch.IsPlainObject())) {
        out.Link(patch);
        return;
    }
    const JSONValue value = patch.GetMember(kValueKey);
    if (value.Exists()) {
        if (patch.GetSize() == 1)
            out.Link(value);
        else
            out.Null();
        return;
    }
    if (patch.HasMember(kLengthKey)) {
        ApplyToArray(out, base, patch);
        return;
    }
    // member by member: both in key order
    out.BeginObject();
    const size_t inBase = base.IsObject() ? base.GetSize() : 0;
    size_t b = 0;
    for (size_t p = 0; p < patch.GetSize(); ++p) {
        const std::string_view key = patch.GetKeyAt(p);
        for (; b < inBase && base.GetKeyAt(b) < key; ++b) {
            if (top && base.GetKeyAt(b) == kBaseKey) continue;
            out.Key(base.GetKeyAt(b));
            out.Link(base.GetValueAt(b));
        }
        JSONValue was;
        if (b < inBase && base.GetKeyAt(b) == key) was = base.GetValueAt(b++);
        const JSONValue change = patch.GetValueAt(p);
        if (change.IsNull() || (top && key == kBaseKey)) continue;  // removed
        out.Key(key);
        Apply(out, was, change);
    }
    for (; b < inBase; ++b) {
        if (top && base.GetKeyAt(b) == kBaseKey) continue;
        out.Key(base.GetKeyAt(b));
        out.Link(base.GetValueAt(b));
    }
    out.EndObject();
}

}  // namespace

std::shared_ptr<const hostfile::JSONText> ApplyPatch(std::shared_ptr<const hostfile::JSONText> base,
                                                     std::shared_ptr<const hostfile::JSONText> patch) {
    JSONTextMaker out;
    out.Keep(base);
    out.Keep(patch);
    Apply(out, base->GetRoot(), patch->GetRoot(), true);
    return out.Finish();
}

}  // namespace docmodel
