// CodeText: the code a push is about, held in a fixed buffer that is zero past the code's
// end, so the push path measures it once, allocates nothing for a code of up to 16 bytes,
// and the store's lookup and the header of a quote block read it a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vs {

class CodeText {
public:
    // The lookup reads this many bytes: a code key's tail that the store keeps as two words.
    static constexpr size_t kPadded = 16;

    CodeText() = default;
    explicit CodeText(std::string_view text) { Assign(text); }
    CodeText(const CodeText &other) { CopyFrom(other); }
    CodeText &operator=(const CodeText &other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    CodeText(CodeText &&) noexcept = default;
    CodeText &operator=(CodeText &&) noexcept = default;

    // A NUL-terminated text; null is the empty code.
    void AssignTerminated(const char *text) { Assign(text ? std::string_view(text) : std::string_view()); }
    // The text may be this code's own (it is read whole before anything is written).
    void Assign(std::string_view text) {
        const size_t n = text.size();
        const char *from = text.data();
        // The two padded words are put together in registers from loads of the text that
        // overlap where the code is shorter than their sum, and then stored whole: the
        // length is known, so nothing is measured or copied byte by byte, and the lookup's
        // word reads of the stored code are served from those two stores (pieces stored
        // into a buffer and read back as a word would stall each read).
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words hold the code's first bytes lowest");
        uint64_t word0, word1;
        if constexpr (sizeof(void *) == 4)
            AssembleByHalfWords(from, n, word0, word1);
        else
            AssembleByWords(from, n, word0, word1);
        if (n > kPadded) {
            std::unique_ptr<char[]> whole(new char[n]);
            std::memcpy(whole.get(), from, n);
            long_ = std::move(whole);
        } else {
            long_.reset();
        }
        StoreWords(word0, word1, n);
    }

    // A text in a fixed field of size bytes (at least kPadded) that is zero past the text's
    // end, as a recorded push's fields are: the field's first two words are the padded
    // words as they are, and the length is found in them without a call.
    void AssignZeroPadded(const char *field, size_t size) {
        const uint64_t word0 = Load64(field), word1 = Load64(field + 8);
        const size_t head = ZeroByteAt(word0);
        const size_t n = head < 8 ? head : 8 + ZeroByteAt(word1);
        if (n == kPadded) { // as long as the padded bytes, or longer: measured in the field
            size_t length = kPadded;
            while (length < size && field[length] != 0) length++;
            Assign(std::string_view(field, length));
            return;
        }
        long_.reset();
        StoreWords(word0, word1, n);
    }

    // A code of at most kPadded bytes whose padded words are at hand (another code's
    // Padded(), zero past its end): taken as they are, with nothing measured or assembled.
    void AssignPadded(const char *padded, size_t n) {
        long_.reset();
        std::memcpy(padded_, padded, kPadded);
        size_ = n;
    }

    // The padded words of the n bytes at from, as Assign puts them together: from 8-byte
    // loads, or (the 32-bit build) from 4-byte loads. Either build's tests check both.
    static void AssembleByWords(const char *from, size_t n, uint64_t &word0, uint64_t &word1) {
        word0 = word1 = 0;
        if (n >= kPadded) {
            word0 = Load64(from);
            word1 = Load64(from + 8);
        } else if (n > 8) {
            word0 = Load64(from);
            word1 = Load64(from + n - 8) >> (8 * (kPadded - n)); // bytes 8 to n - 1
        } else if (n == 8) {
            word0 = Load64(from);
        } else if (n >= 4) {
            word0 = Load32(from) | static_cast<uint64_t>(Load32(from + n - 4)) << (8 * (n - 4));
        } else {
            word0 = SmallHalfWord(from, n);
        }
    }
    // The same from 4-byte loads, for a 32-bit build: each half of a word is a register
    // there, and a 64-bit shift by a variable count is a branch and three instructions.
    static void AssembleByHalfWords(const char *from, size_t n, uint64_t &word0, uint64_t &word1) {
        uint32_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
        if (n >= 12) {
            h0 = Load32(from);
            h1 = Load32(from + 4);
            h2 = Load32(from + 8);
            if (n >= kPadded)
                h3 = Load32(from + 12);
            else if (n > 12)
                h3 = Load32(from + n - 4) >> (8 * (kPadded - n)); // bytes 12 to n - 1
        } else if (n >= 8) {
            h0 = Load32(from);
            h1 = Load32(from + 4);
            if (n > 8) h2 = Load32(from + n - 4) >> (8 * (12 - n)); // bytes 8 to n - 1
        } else if (n >= 4) {
            h0 = Load32(from);
            if (n > 4) h1 = Load32(from + n - 4) >> (8 * (8 - n)); // bytes 4 to n - 1
        } else {
            h0 = SmallHalfWord(from, n);
        }
        word0 = h0 | static_cast<uint64_t>(h1) << 32;
        word1 = h2 | static_cast<uint64_t>(h3) << 32;
    }

    const char *data() const { return size_ > kPadded ? long_.get() : padded_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return std::string_view(data(), size_); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(data(), size_); }
    // The first kPadded bytes of the code, zero past its end when it is not longer.
    const char *Padded() const { return padded_; }

private:
    // Fewer than 4 bytes, zero-extended.
    static uint32_t SmallHalfWord(const char *from, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; i++) v |= static_cast<uint32_t>(static_cast<unsigned char>(from[i])) << (8 * i);
        return v;
    }
    // The padded words as two whole stores, and the size.
    void StoreWords(uint64_t word0, uint64_t word1, size_t n) {
        std::memcpy(padded_, &word0, 8);
        std::memcpy(padded_ + 8, &word1, 8);
        size_ = n;
    }
    void CopyFrom(const CodeText &other) {
        if (other.size_ <= kPadded)
            AssignPadded(other.padded_, other.size_);
        else
            Assign(other.view());
    }
    static uint64_t Load64(const char *p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // The index of the word's first zero byte, 8 when it has none (a borrow can mark a
    // byte above the first zero, never one below it).
    static size_t ZeroByteAt(uint64_t word) {
        const uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
        return zeros ? static_cast<size_t>(__builtin_ctzll(zeros)) / 8 : 8;
    }
    static uint32_t Load32(const char *p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    alignas(8) char padded_[kPadded] = {};
    size_t size_ = 0;
    std::unique_ptr<char[]> long_; // a code longer than kPadded, whole
};

// Log lines join a code as they join a std::string.
inline std::string operator+(const char *text, const CodeText &code) {
    std::string joined(text);
    joined.append(code.data(), code.size());
    return joined;
}
inline std::string operator+(std::string text, const CodeText &code) {
    text.append(code.data(), code.size());
    return text;
}

} // namespace vs
