// The JSON text of the host's files without a tree of values: a writer
// that makes the text while the values are given (JSONSink, JSONWriter),
// and a reader that parses a whole text into one flat, read-only block of
// values (JSONText) with light views into it (JSONValue). The text written
// is that of a compact dump with keys in byte order: numbers in their
// shortest form that reads back the same, strings as UTF-8 with only
// quotes, backslashes and control characters escaped. The reader takes
// what RFC 8259 allows (and a leading UTF-8 byte order mark) but numbers
// beyond the range of a double; a member given twice keeps its last value. Internal to the host (host_core_internal).
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace hostfile {

// ---------------------------------------------------------------- writing

// Receives a value as it is made: scalars, arrays (Begin ... End) and
// objects (Begin, then Key before each member's value, End). An object's
// keys come in ascending byte order, each once.
class JSONSink {
public:
    virtual ~JSONSink() = default;
    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int(int64_t value) = 0;    // a signed whole number
    virtual void Uint(uint64_t value) = 0;  // an unsigned whole number
    virtual void Real(double value) = 0;    // not finite: written as null
    virtual void String(std::string_view utf8) = 0;
    // A text given as code points, written as String writes its UTF-8 form
    // (a code point that is none as U+FFFD); a writer may write it straight.
    virtual void StringUTF32(std::u32string_view text);
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    // `patchKeys`: the object has the key "$value" or "$length" (a patch
    // writer must then keep it whole).
    virtual void BeginObject(bool patchKeys = false) = 0;
    virtual void Key(std::string_view key) = 0;
    virtual void EndObject() = 0;
    // A member value its writer knows to be the base's (for a patch writer,
    // which then leaves the member out; DocFilePatch.h).
    virtual void SameAsBase() {}
};

// Appends JSON text to a string; the owner may take the text away between
// values (Drain).
class JSONWriter : public JSONSink {
public:
    explicit JSONWriter(std::string* out) : fOut(out) {}
    // Starts a new value into `out`.
    void Reset(std::string* out) {
        fOut = out;
        fOpen.clear();
        fAfterKey = false;
    }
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
    // Goes on with the value being written into `out` (the text so far
    // stays where it is).
    void Redirect(std::string* out) { fOut = out; }
    // Text given whole as the next value (made by a writer before).
    void Raw(std::string_view text);
    std::string& Text() { return *fOut; }
    // Whether a whole value has been written (no container open).
    bool IsAtTop() const { return fOpen.empty(); }

private:
    inline void BeforeValue();  // FileJSON.cpp only
    std::string* fOut;
    std::vector<bool> fOpen;  // per open container: a value is in it
    bool fAfterKey = false;
};

// The pieces of the text, for writers of their own.
void AppendJSONString(std::string& out, std::string_view utf8);
// The same of code points, in UTF-8, without making their UTF-8 first.
void AppendJSONString(std::string& out, std::u32string_view text);
// A member's key as a string and its colon, after a comma when `comma`.
void AppendJSONKey(std::string& out, std::string_view key, bool comma);
void AppendJSONInt(std::string& out, int64_t value);
void AppendJSONUint(std::string& out, uint64_t value);
void AppendJSONReal(std::string& out, double value);

// Gives the sink the UTF-16 text's UTF-8 form as String (a surrogate pair
// as its code point, a lone surrogate as U+FFFD), made in a buffer of the
// stack or the thread's, not in a string of its own.
void WriteStringUTF16(JSONSink& out, std::u16string_view text);

// How the host's file writes hand their bytes to the file (JSONFileOutput,
// FileUtils::ReplacingFile, FileUtils::WriteFilePieces, the downloads; all
// through FileUtils::WriteWhole): as write(2) does,
// a count written (perhaps short) or -1 with errno set. Process-wide;
// nullptr restores write(2). Tests put in a sink that fails as a full disk
// does.
using FileWriteFunction = ssize_t (*)(int fd, const void* bytes, size_t count);
void SetFileWriteFunction(FileWriteFunction write);
FileWriteFunction GetFileWriteFunction();

// Writes the whole value to the file descriptor through a buffer; false
// when writing failed.
class JSONFileOutput {
public:
    // The buffer is the thread's last one, kept for the next file (a run
    // writes many), so that each file does not take and give back its room.
    explicit JSONFileOutput(int fd);
    ~JSONFileOutput();
    JSONFileOutput(const JSONFileOutput&) = delete;
    JSONFileOutput& operator=(const JSONFileOutput&) = delete;
    std::string& Text() { return fText; }
    // Writes out what is held once it is large (call between values).
    void Drain() {
        if (fText.size() >= kChunk) Flush();
    }
    bool Flush();
    bool IsOK() const { return fOK; }
    // The error number of the write that failed (0 while none has).
    int GetError() const { return fError; }

private:
    static constexpr size_t kChunk = 1 << 16;
    int fFD;
    bool fOK = true;
    int fError = 0;
    std::string fText;
};

// ---------------------------------------------------------------- reading

class JSONText;

// A value of a parsed text (or none: a view of nothing reads as null). A
// view stays valid while its text lives.
class JSONValue {
public:
    JSONValue() = default;

    // Whether the view shows a value (a member found, an element in range).
    bool Exists() const { return fText != nullptr; }
    // Whether both views show the very same value of the same text.
    bool IsSameNode(const JSONValue& other) const { return fText == other.fText && fNode == other.fNode; }
    bool IsNull() const;  // also for a view of nothing
    bool IsBoolean() const;
    bool IsNumber() const;
    bool IsInteger() const;   // a whole number, signed or not
    bool IsUnsigned() const;  // a whole number written without a sign
    bool IsReal() const;      // a number with a fraction or exponent, or beyond 64 bits
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    bool GetBool() const;
    // Numbers converted as C++ converts them (0 for other values).
    int64_t GetInt64() const;
    uint64_t GetUint64() const;
    double GetDouble() const;
    std::string_view GetString() const;  // "" for other values

    // Elements of an array, members of an object; 0 for null, 1 for others.
    size_t GetSize() const;
    // The element; a view of nothing out of range.
    JSONValue GetElement(size_t index) const;
    // The member; a view of nothing when there is none.
    JSONValue GetMember(std::string_view key) const;
    bool HasMember(std::string_view key) const { return GetMember(key).Exists(); }
    // Members in ascending key order.
    std::string_view GetKeyAt(size_t index) const;
    JSONValue GetValueAt(size_t index) const;

    // Whether the value is an object whose members are neither null nor
    // objects with a key that begins with "$", and theirs so through every
    // object below (arrays are not looked into).
    bool IsPlainObject() const;

    // Gives the value to a sink, members in key order.
    void WriteTo(JSONSink& out) const;
    // The value as text (as JSONWriter writes it).
    std::string GetText() const;

private:
    friend class JSONText;
    friend class JSONTextMaker;
    JSONValue(const JSONText* text, uint32_t node) : fText(text), fNode(node) {}
    // The value at the node, where a link leads.
    static JSONValue At(const JSONText* text, uint32_t node);
    const JSONText* fText = nullptr;
    uint32_t fNode = 0;
};

// A parsed text: every value in one array of fixed records, strings
// unescaped in place in the text. Nesting deeper than kMaxDepth is refused.
class JSONText {
public:
    static constexpr size_t kMaxDepth = 1000;

    JSONText() = default;
    JSONText(const JSONText&) = delete;
    JSONText& operator=(const JSONText&) = delete;

    // false when the text is no JSON text (or nests too deep).
    bool Parse(std::string text);
    JSONValue GetRoot() const { return fNodes.empty() ? JSONValue() : JSONValue::At(this, 0); }

private:
    friend class JSONValue;
    friend class JSONTextMaker;
    enum Type : uint8_t {
        kNullValue,
        kFalseValue,
        kTrueValue,
        kIntValue,
        kUintValue,
        kRealValue,
        kStringValue,
        kArrayValue,
        kObjectValue,
        kLinkValue,  // the value at node `count` of text `link`
    };
    struct Node {
        Type type = kNullValue;
        bool plain = false;  // an object: IsPlainObject
        uint32_t count = 0;  // a string's bytes, an array's elements, an object's members
        union {
            int64_t i;
            uint64_t u;
            double d;
            const char* s;
            uint32_t slots;  // first of the container's places in fSlots
            const JSONText* link;
        };
        Node() : u(0) {}
    };
    // An array's places are its elements' nodes; an object's are its keys'
    // nodes in key order (each value is the node after its key).
    // Whether an object of these keys (and the values after them) is plain.
    static bool IsPlain(const Node* nodes, const uint32_t* keys, size_t count);
    std::vector<Node> fNodes;
    std::vector<uint32_t> fSlots;
    std::string fOwnText;
    std::vector<std::shared_ptr<const JSONText>> fKept;  // texts whose strings this one shows
};

// The views' look-ups most asked for, inline: a patch writer asks them of
// every value it writes.
inline bool JSONValue::IsNull() const { return !fText || fText->fNodes[fNode].type == JSONText::kNullValue; }
inline bool JSONValue::IsBoolean() const {
    return fText &&
           (fText->fNodes[fNode].type == JSONText::kTrueValue || fText->fNodes[fNode].type == JSONText::kFalseValue);
}
inline bool JSONValue::IsNumber() const { return IsInteger() || IsReal(); }
inline bool JSONValue::IsInteger() const {
    return fText &&
           (fText->fNodes[fNode].type == JSONText::kIntValue || fText->fNodes[fNode].type == JSONText::kUintValue);
}
inline bool JSONValue::IsUnsigned() const { return fText && fText->fNodes[fNode].type == JSONText::kUintValue; }
inline bool JSONValue::IsReal() const { return fText && fText->fNodes[fNode].type == JSONText::kRealValue; }
inline bool JSONValue::IsString() const { return fText && fText->fNodes[fNode].type == JSONText::kStringValue; }
inline bool JSONValue::IsArray() const { return fText && fText->fNodes[fNode].type == JSONText::kArrayValue; }
inline bool JSONValue::IsObject() const { return fText && fText->fNodes[fNode].type == JSONText::kObjectValue; }

inline bool JSONValue::GetBool() const { return fText && fText->fNodes[fNode].type == JSONText::kTrueValue; }

inline int64_t JSONValue::GetInt64() const {
    if (!fText) return 0;
    const JSONText::Node& n = fText->fNodes[fNode];
    switch (n.type) {
        case JSONText::kIntValue:
            return n.i;
        case JSONText::kUintValue:
            return static_cast<int64_t>(n.u);
        case JSONText::kRealValue:
            return std::isfinite(n.d) && std::fabs(n.d) < 9.2e18 ? static_cast<int64_t>(n.d) : 0;
        default:
            return 0;
    }
}

inline uint64_t JSONValue::GetUint64() const {
    if (!fText) return 0;
    const JSONText::Node& n = fText->fNodes[fNode];
    switch (n.type) {
        case JSONText::kIntValue:
            return static_cast<uint64_t>(n.i);
        case JSONText::kUintValue:
            return n.u;
        case JSONText::kRealValue:
            return std::isfinite(n.d) && n.d >= 0 && n.d < 1.8e19 ? static_cast<uint64_t>(n.d) : 0;
        default:
            return 0;
    }
}

inline double JSONValue::GetDouble() const {
    if (!fText) return 0;
    const JSONText::Node& n = fText->fNodes[fNode];
    switch (n.type) {
        case JSONText::kIntValue:
            return static_cast<double>(n.i);
        case JSONText::kUintValue:
            return static_cast<double>(n.u);
        case JSONText::kRealValue:
            return n.d;
        default:
            return 0;
    }
}

inline std::string_view JSONValue::GetString() const {
    if (!IsString()) return std::string_view();
    const JSONText::Node& n = fText->fNodes[fNode];
    return std::string_view(n.s, n.count);
}

inline size_t JSONValue::GetSize() const {
    if (!fText) return 0;
    const JSONText::Node& n = fText->fNodes[fNode];
    if (n.type == JSONText::kArrayValue || n.type == JSONText::kObjectValue) return n.count;
    return n.type == JSONText::kNullValue ? 0 : 1;
}

inline JSONValue JSONValue::At(const JSONText* text, uint32_t node) {
    const JSONText::Node& n = text->fNodes[node];
    return n.type == JSONText::kLinkValue ? JSONValue(n.link, n.count) : JSONValue(text, node);
}

inline JSONValue JSONValue::GetElement(size_t index) const {
    if (!IsArray() || index >= fText->fNodes[fNode].count) return JSONValue();
    return At(fText, fText->fSlots[fText->fNodes[fNode].slots + index]);
}

inline std::string_view JSONValue::GetKeyAt(size_t index) const {
    if (!IsObject() || index >= fText->fNodes[fNode].count) return std::string_view();
    const JSONText::Node& key = fText->fNodes[fText->fSlots[fText->fNodes[fNode].slots + index]];
    return std::string_view(key.s, key.count);
}

inline JSONValue JSONValue::GetValueAt(size_t index) const {
    if (!IsObject() || index >= fText->fNodes[fNode].count) return JSONValue();
    return At(fText, fText->fSlots[fText->fNodes[fNode].slots + index] + 1);
}

// Makes a JSONText of values given one by one (its strings may stay in
// other texts, which it keeps): the value given last as a whole.
class JSONTextMaker {
public:
    JSONTextMaker();
    // The texts whose strings the values show; kept with the result.
    void Keep(std::shared_ptr<const JSONText> text);
    void Null();
    void BeginArray();
    void EndArray();
    void BeginObject();
    // Keys in ascending order, each once; the key's bytes stay where they are.
    void Key(std::string_view key);
    void EndObject();
    // The value of a kept text, with every value below it (not copied).
    void Link(JSONValue value);
    std::shared_ptr<const JSONText> Finish();

private:
    void Add(JSONText::Node node);
    std::shared_ptr<JSONText> fText;
    struct Open {
        uint32_t node;
        size_t firstPlace;
    };
    std::vector<Open> fOpen;
    std::vector<uint32_t> fPlaces;  // places of the open containers
};

}  // namespace hostfile
