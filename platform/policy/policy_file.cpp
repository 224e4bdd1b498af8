#include "platform/policy/policy_file.h"

#include <algorithm>
#include <array>

#include "platform/registry_store.h"
#include "platform/utf.h"

namespace regtweak {
namespace {

constexpr std::array<std::uint8_t, 4> kSignature{'P', 'R', 'e', 'g'};
constexpr std::array<std::uint8_t, 4> kVersion{1, 0, 0, 0};
constexpr std::size_t kHeaderSize = kPolicyHeaderSize;
static_assert(kSignature.size() + kVersion.size() == kHeaderSize);

bool IsStringType(std::uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Reads one file from the front; every method either advances or throws with the offset it stopped at.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ == bytes_.size(); }
    std::size_t Position() const { return pos_; }

    void Header() {
        // A file too short to hold the header is checked as far as it goes, so "PRe" is cut short and
        // "PRx" is no policy file at all.
        for (std::size_t i = 0; i < kHeaderSize; ++i) {
            if (i == bytes_.size()) throw PolicyReadError(i, PolicyProblem::Truncated);
            const bool signature = i < kSignature.size();
            const std::uint8_t expected = signature ? kSignature[i] : kVersion[i - kSignature.size()];
            if (bytes_[i] != expected)
                throw PolicyReadError(signature ? 0 : kSignature.size(), signature
                                                                             ? PolicyProblem::WrongSignature
                                                                             : PolicyProblem::WrongVersion);
        }
        pos_ = kHeaderSize;
    }

    PolicyEntry Entry() {
        PolicyEntry entry;
        const std::size_t start = pos_;
        Character(u'[', PolicyProblem::NoEntryStart);
        entry.key = String();
        Character(u';', PolicyProblem::MissingDelimiter);
        entry.value = String();
        Character(u';', PolicyProblem::MissingDelimiter);
        entry.type = Number();
        Character(u';', PolicyProblem::MissingDelimiter);
        const std::size_t sizeAt = pos_;
        const std::uint32_t size = Number();
        Character(u';', PolicyProblem::MissingDelimiter);
        if (size > bytes_.size() - pos_) throw PolicyReadError(sizeAt, PolicyProblem::SizePastEnd);
        if (IsStringType(entry.type) && size % 2 != 0)
            throw PolicyReadError(sizeAt, PolicyProblem::OddStringLength);
        const auto data = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
        entry.data.assign(data, data + size);
        pos_ += size;
        Character(u']', PolicyProblem::Unterminated);
        entry.source = ByteRange{start, pos_};
        return entry;
    }

private:
    char16_t Unit() const { return static_cast<char16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8)); }

    // A delimiter of the entry; the file ending there, even half way into it, cuts the entry short.
    void Character(char16_t expected, PolicyProblem otherwise) {
        if (bytes_.size() - pos_ < 2) throw PolicyReadError(pos_, PolicyProblem::Truncated);
        if (Unit() != expected) throw PolicyReadError(pos_, otherwise);
        pos_ += 2;
    }

    std::uint32_t Number() {
        if (bytes_.size() - pos_ < 4) throw PolicyReadError(pos_, PolicyProblem::Truncated);
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return value;
    }

    // A zero-terminated UTF-16LE name. Almost every name is ASCII: it becomes UTF-8 as it is read, with
    // no UTF-16 copy on the way.
    std::string String() {
        const std::size_t begin = pos_;
        bool ascii = true;
        while (true) {
            if (bytes_.size() - pos_ == 1) throw PolicyReadError(pos_, PolicyProblem::OddStringLength);
            if (AtEnd()) throw PolicyReadError(pos_, PolicyProblem::Truncated);
            const char16_t unit = Unit();
            pos_ += 2;
            if (unit == 0) break;
            ascii = ascii && unit < 0x80;
        }
        const std::size_t units = (pos_ - begin) / 2 - 1;
        if (ascii) {
            std::string text(units, '\0');
            for (std::size_t i = 0; i < units; ++i) text[i] = static_cast<char>(bytes_[begin + 2 * i]);
            return text;
        }
        std::u16string text(units, u'\0');
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>(bytes_[begin + 2 * i] | (bytes_[begin + 2 * i + 1] << 8));
        return Utf16ToUtf8(text);
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendChar(std::vector<std::uint8_t>& out, char16_t ch) {
    out.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    out.push_back(static_cast<std::uint8_t>(ch >> 8));
}

void AppendName(std::vector<std::uint8_t>& out, std::string_view name) {
    const std::vector<std::uint8_t> bytes = Utf8ToRegistryBytes(name);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string ProblemMessage(std::size_t offset, PolicyProblem problem) {
    return std::string(PolicyProblemText(problem)) + " (байт " + std::to_string(offset) + ")";
}

}  // namespace

PolicyReadError::PolicyReadError(std::size_t offset, PolicyProblem problem)
    : std::runtime_error(ProblemMessage(offset, problem)), offset(offset), problem(problem) {}

std::string_view PolicyProblemText(PolicyProblem problem) {
    switch (problem) {
        case PolicyProblem::WrongSignature:
            return "в начале нет подписи PReg";
        case PolicyProblem::WrongVersion:
            return "версия формата не 1";
        case PolicyProblem::NoEntryStart:
            return "запись не начинается с символа «[»";
        case PolicyProblem::MissingDelimiter:
            return "между полями записи нет символа «;»";
        case PolicyProblem::Unterminated:
            return "запись не закрыта символом «]»";
        case PolicyProblem::Truncated:
            return "файл обрывается посреди записи";
        case PolicyProblem::SizePastEnd:
            return "размер данных выходит за конец файла";
        case PolicyProblem::OddStringLength:
            return "в строке нечётное число байтов";
    }
    return "неизвестная ошибка";
}

PolicyDocument ReadPolicy(std::vector<std::uint8_t> bytes) {
    PolicyDocument doc;
    doc.bytes = std::move(bytes);
    if (doc.bytes.empty()) return doc;
    Reader reader(doc.bytes);
    reader.Header();
    while (!reader.AtEnd()) doc.entries.push_back(reader.Entry());
    return doc;
}

std::vector<std::uint8_t> WritePolicy(const PolicyDocument& doc) {
    PolicyWriter writer(doc.bytes);
    for (const PolicyEntry& entry : doc.entries) {
        if (entry.source && entry.source->end <= doc.bytes.size()) {
            writer.Copy(*entry.source);
        } else {
            writer.Add(entry.key, entry.value, entry.type, entry.data);
        }
    }
    return writer.Finish();
}

PolicyWriter::PolicyWriter(const std::vector<std::uint8_t>& source) : source_(source) {
    out_.reserve(source.size() + kHeaderSize);
    out_.insert(out_.end(), kSignature.begin(), kSignature.end());
    out_.insert(out_.end(), kVersion.begin(), kVersion.end());
}

void PolicyWriter::Copy(ByteRange range) {
    if (run_ && run_->end == range.begin) {
        run_->end = range.end;
        return;
    }
    Flush();
    run_ = range;
}

void PolicyWriter::Add(std::string_view key, std::string_view value, std::uint32_t type,
                       const std::vector<std::uint8_t>& data) {
    Flush();
    AppendChar(out_, u'[');
    AppendName(out_, key);
    AppendChar(out_, u';');
    AppendName(out_, value);
    AppendChar(out_, u';');
    AppendU32(out_, type);
    AppendChar(out_, u';');
    AppendU32(out_, static_cast<std::uint32_t>(data.size()));
    AppendChar(out_, u';');
    out_.insert(out_.end(), data.begin(), data.end());
    AppendChar(out_, u']');
}

std::vector<std::uint8_t> PolicyWriter::Finish() {
    Flush();
    return std::move(out_);
}

void PolicyWriter::Flush() {
    if (!run_) return;
    const auto from = source_.begin();
    out_.insert(out_.end(), from + static_cast<std::ptrdiff_t>(run_->begin),
                from + static_cast<std::ptrdiff_t>(run_->end));
    run_.reset();
}

}  // namespace regtweak
