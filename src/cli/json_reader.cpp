// A recursive descent over the text, one function per kind of value. The
// depth limit bounds the recursion; the size limit and the count of values
// bound the memory; every error names its line and column.
#include "cli/json_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/format_text.h"
#include "base/utf8_text.h"

#ifdef _WIN32
#include "base/utf16_text.h"
#endif

// A linear search that returns the first match, or null both for a missing key and for a value
// that is not an object. The pointer goes into members, so it lasts only as long as that vector is
// unchanged.
const JsonValue* JsonValue::Find(std::string_view key) const
{
    if (kind != Kind::Object)
        return nullptr;
    for (const auto& [name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

// The result views either this value's own text or the caller's fallback, so it must not outlive
// whichever it came from.
std::string_view JsonValue::StringOr(std::string_view fallback) const
{
    return kind == Kind::String ? std::string_view(text) : fallback;
}

namespace {

// One parser reads one document. Each function takes over at pos, moves it past what it accepted,
// and returns false once Fail has set the error; callers pass that false straight up.
class Parser {
public:
    Parser(std::string_view text, const JsonLimits& limits) : in(text), limits(limits) {}

    // The out value must be fresh, since the functions below append to its text, members and
    // items. After the one top value only white space may follow, so "1 2" fails at the 2.
    bool Document(JsonValue* out)
    {
        if (in.size() > limits.maxBytes)
            return Fail(FormatText("is larger than %zu bytes", limits.maxBytes));
        SkipSpace();
        if (!Value(out, 0))
            return false;
        SkipSpace();
        if (pos != in.size())
            return Fail("text after the end of the document");
        return true;
    }

    std::string error;

private:
    bool Fail(const std::string& what)
    {
        if (!error.empty())
            return false;
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos && i < in.size(); ++i) {
            if (in[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = FormatText("line %zu, column %zu: %s", line, column, what.c_str());
        return false;
    }

    bool AtEnd() const { return pos >= in.size(); }
    // At the end this gives NUL, which no caller accepts, so a text cut short falls into the same
    // error branches as a wrong character.
    char Peek() const { return AtEnd() ? '\0' : in[pos]; }

    void SkipSpace()
    {
        while (!AtEnd() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\n' || in[pos] == '\r'))
            ++pos;
    }

    // Picks the kind by the first character; the caller has already skipped white space. The top
    // value comes with depth 0 and each container adds one, so a limit of 2 allows [[1]] but not
    // [[[1]]].
    bool Value(JsonValue* out, int depth)
    {
        // Containers count as well as what they hold, keys do not: [1,2] is three values.
        if (++values > limits.maxValues)
            return Fail(FormatText("more than %zu values", limits.maxValues));
        if (AtEnd())
            return Fail("the document ends where a value should be");
        switch (Peek()) {
        case '{': return Object(out, depth + 1);
        case '[': return Array(out, depth + 1);
        case '"': out->kind = JsonValue::Kind::String; return String(&out->text);
        case 't': out->kind = JsonValue::Kind::Bool; out->boolean = true; return Word("true");
        case 'f': out->kind = JsonValue::Kind::Bool; return Word("false");
        case 'n': out->kind = JsonValue::Kind::Null; return Word("null");
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9'))
                return Number(out);
            return Fail("expected a value");
        }
    }

    // Does not look at what follows the word: in "truex" the x is left for the caller, which finds
    // neither a comma, a closing bracket nor the end there.
    bool Word(std::string_view word)
    {
        if (in.substr(pos, word.size()) != word)
            return Fail("expected a value");
        pos += word.size();
        return true;
    }

    bool Object(JsonValue* out, int depth)
    {
        if (depth > limits.maxDepth)
            return Fail(FormatText("nested deeper than %d", limits.maxDepth));
        out->kind = JsonValue::Kind::Object;
        ++pos;
        SkipSpace();
        if (Peek() == '}') {
            ++pos;
            return true;
        }
        // A comma leads back to the demand for a quote, so a trailing comma as in {"a":1,} is an
        // error.
        for (;;) {
            SkipSpace();
            if (Peek() != '"')
                return Fail("expected a key in quotes");
            std::string key;
            if (!String(&key))
                return false;
            SkipSpace();
            if (Peek() != ':')
                return Fail("expected ':'");
            ++pos;
            SkipSpace();
            // The member is added first and its value parsed in place, which saves moving a
            // finished subtree. The pointer stays good because nested values grow only their own
            // vectors, not this one.
            out->members.push_back(JsonMember{std::move(key), JsonValue{}});
            if (!Value(&out->members.back().value, depth))
                return false;
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            if (Peek() == '}') {
                ++pos;
                return UniqueKeys(*out);
            }
            return Fail("expected ',' or '}'");
        }
    }

    // Sorted rather than looked up key by key: an object of a million keys
    // must not take a million squared steps.
    bool UniqueKeys(const JsonValue& object)
    {
        std::vector<const std::string*> keys;
        keys.reserve(object.members.size());
        for (const JsonMember& m : object.members)
            keys.push_back(&m.key);
        std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        for (std::size_t k = 1; k < keys.size(); ++k)
            if (*keys[k] == *keys[k - 1])
                return Fail("the key \"" + *keys[k] + "\" twice in one object");
        return true;
    }

    bool Array(JsonValue* out, int depth)
    {
        if (depth > limits.maxDepth)
            return Fail(FormatText("nested deeper than %d", limits.maxDepth));
        out->kind = JsonValue::Kind::Array;
        ++pos;
        SkipSpace();
        if (Peek() == ']') {
            ++pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            // Adds the item before parsing it in place. After a comma a value is required, so [1,]
            // fails at the closing bracket.
            out->items.emplace_back();
            if (!Value(&out->items.back(), depth))
                return false;
            SkipSpace();
            if (Peek() == ',') {
                ++pos;
                continue;
            }
            if (Peek() == ']') {
                ++pos;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    // Takes as many digits as there are and returns false if there was none, leaving the error
    // message to the caller.
    bool Digits()
    {
        const std::size_t start = pos;
        while (!AtEnd() && in[pos] >= '0' && in[pos] <= '9')
            ++pos;
        return pos > start;
    }

    // Checks the grammar by hand first, because strtod accepts more than JSON does, such as "inf"
    // or hex. The double is always set; the exact integers only for a number without fraction or
    // exponent, so 1.0 and 1e3 set just the double.
    bool Number(JsonValue* out)
    {
        const std::size_t start = pos;
        const bool negative = Peek() == '-';
        if (negative)
            ++pos;
        if (Peek() == '0') {
            ++pos;
            if (Peek() >= '0' && Peek() <= '9')
                return Fail("a number with a leading zero");
        } else if (!Digits()) {
            return Fail("expected a digit");
        }
        bool whole = true;
        if (Peek() == '.') {
            ++pos;
            whole = false;
            if (!Digits())
                return Fail("expected a digit after '.'");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos;
            whole = false;
            if (Peek() == '+' || Peek() == '-')
                ++pos;
            if (!Digits())
                return Fail("expected a digit in the exponent");
        }
        out->kind = JsonValue::Kind::Number;
        // A copy, since strtod needs a terminating NUL and the view into the text has none at this
        // point.
        const std::string written(in.substr(start, pos - start));
        out->number = std::strtod(written.c_str(), nullptr);
        if (whole) {
            // Exact, digit by digit: no locale, no rounding.
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (std::size_t i = negative ? 1 : 0; i < written.size(); ++i) {
                const unsigned digit = static_cast<unsigned>(written[i] - '0');
                // Tests before multiplying, so that magnitude never wraps. With
                // 1844674407370955161 gathered, a digit 5 still fits and gives UINT64_MAX; a digit
                // 6 lowers the bound to 1844674407370955160 and stops.
                if (magnitude > (UINT64_MAX - digit) / 10) {
                    fits = false;
                    break;
                }
                magnitude = magnitude * 10 + digit;
            }
            if (fits && (!negative || magnitude == 0)) {  // -0 is zero
                out->unsignedInteger = magnitude;
                // Values up to INT64_MAX set both integers; larger ones only the unsigned one.
                if (magnitude <= static_cast<std::uint64_t>(INT64_MAX))
                    out->integer = static_cast<std::int64_t>(magnitude);
            } else if (fits && magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
                // The detour by one avoids negating a value that int64_t cannot hold: for
                // -9223372036854775808, magnitude - 1 is INT64_MAX, negated and less one it is
                // INT64_MIN.
                out->integer = magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
            }
        }
        return true;
    }

    bool Hex4(std::uint32_t* value)
    {
        // The subtraction cannot wrap, as pos never passes the end of the text.
        if (in.size() - pos < 4)
            return Fail("a \\u escape cut short");
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[pos++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return Fail("a \\u escape with a character that is not a hex digit");
            v = v << 4 | static_cast<std::uint32_t>(digit);
        }
        *value = v;
        return true;
    }

    // Entered with pos just after the backslash; appends what the escape stands for.
    bool Escape(std::string* out)
    {
        if (AtEnd())
            return Fail("a string cut short");
        const char e = in[pos++];
        switch (e) {
        case '"': case '\\': case '/': *out += e; return true;
        case 'b': *out += '\b'; return true;
        case 'f': *out += '\f'; return true;
        case 'n': *out += '\n'; return true;
        case 'r': *out += '\r'; return true;
        case 't': *out += '\t'; return true;
        case 'u': break;
        // Steps back so that the error names the unknown character and not the one after it.
        default: --pos; return Fail("an unknown escape");
        }
        std::uint32_t cp = 0;
        if (!Hex4(&cp))
            return false;
        if (cp >= 0xDC80 && cp <= 0xDCFF) {
            // A byte that was not part of UTF-8 where it was written.
            *out += static_cast<char>(cp - 0xDC00);
            return true;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (in.substr(pos, 2) != "\\u")
                return Fail("a high surrogate without its low one");
            pos += 2;
            if (!Hex4(&low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Fail("a high surrogate without its low one");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("a low surrogate without its high one");
        }
        AppendUtf8(*out, cp);
        return true;
    }

    // Reads keys and string values alike, starting on the opening quote. It appends to out, so a
    // failure leaves the part read so far there.
    bool String(std::string* out)
    {
        ++pos;  // the opening quote
        for (;;) {
            if (AtEnd())
                return Fail("a string cut short");
            const unsigned char c = static_cast<unsigned char>(in[pos]);
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c < 0x20)
                return Fail("a control character inside a string");
            if (c == '\\') {
                ++pos;
                if (!Escape(out))
                    return false;
                continue;
            }
            char32_t cp = 0;
            const std::size_t len = DecodeUtf8(in, pos, Utf8Surrogates::Refuse, &cp);
            if (len == 0)
                return Fail("a string that is not valid UTF-8");
            // Copies the bytes as they stand; decoding served only to check them and to find the
            // length of the character.
            out->append(in.substr(pos, len));
            pos += len;
        }
    }

    // The text and the limits belong to the caller and must outlive the parser.
    std::string_view in;
    const JsonLimits& limits;
    std::size_t pos = 0;
    std::size_t values = 0;
};

}  // namespace

// Clears the result before parsing and again on failure, so a caller never sees a half-built tree.
// The error is written only on failure.
bool ParseJson(std::string_view text, JsonValue* out, std::string* error, const JsonLimits& limits)
{
    *out = JsonValue{};
    Parser parser(text, limits);
    if (parser.Document(out))
        return true;
    *error = parser.error;
    *out = JsonValue{};
    return false;
}

// The path is taken as UTF-8 on Windows and as plain bytes elsewhere. If opening, reading or the
// size check fails, *out keeps its old value; only a parse clears it.
bool ReadJsonFile(const std::string& path, JsonValue* out, std::string* error, const JsonLimits& limits)
{
#ifdef _WIN32
    const std::u16string wide = Utf8ToUtf16(path);
    std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) {
        *error = std::strerror(errno);
        return false;
    }
    // One byte past the limit tells a file that is too large from one that
    // just fits, without reading the rest of a file (or a device) without end.
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    // With a limit of 100000 bytes the reads ask for 65536 and then 34465, at most 100001 in all.
    while (text.size() <= limits.maxBytes &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, limits.maxBytes + 1 - text.size()), f)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        *error = std::strerror(readErrno);
        return false;
    }
    if (text.size() > limits.maxBytes) {
        *error = FormatText("is larger than %zu bytes", limits.maxBytes);
        return false;
    }
    return ParseJson(text, out, error, limits);
}
