#include "platform/policy/policy_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/registry/registry_store.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

constexpr std::size_t kSignatureSize = 4;  // "PReg"; the version follows

}  // namespace

// Reads one file from the front; every method either advances or throws with the offset it stopped at.
class PolicyScanner {
public:
    explicit PolicyScanner(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool AtEnd() const { return pos_ == bytes_.size(); }

    void Header() {
        // A file too short to hold the header is checked as far as it goes, so "PRe" is cut short and
        // "PRx" is no policy file at all.
        for (std::size_t i = 0; i < kPolicyHeaderSize; ++i) {
            if (i == bytes_.size()) throw PolicyReadError(i, PolicyProblem::Truncated);
            const bool signature = i < kSignatureSize;
            if (bytes_[i] != kPolicyHeader[i])
                throw PolicyReadError(signature ? 0 : kSignatureSize, signature
                                                                          ? PolicyProblem::WrongSignature
                                                                          : PolicyProblem::WrongVersion);
        }
        pos_ = kPolicyHeaderSize;
    }

    PolicyFile::Place Entry() {
        PolicyFile::Place place{};
        place.begin = pos_;
        Character(u'[', PolicyProblem::NoEntryStart);
        place.keyEnd = String();
        Character(u';', PolicyProblem::MissingDelimiter);
        place.valueEnd = String();
        Character(u';', PolicyProblem::MissingDelimiter);
        place.type = Number();
        Character(u';', PolicyProblem::MissingDelimiter);
        const std::size_t sizeAt = pos_;
        const std::uint32_t size = Number();
        Character(u';', PolicyProblem::MissingDelimiter);
        if (size > bytes_.size() - pos_) throw PolicyReadError(sizeAt, PolicyProblem::SizePastEnd);
        place.dataBegin = pos_;
        pos_ += size;
        Character(u']', PolicyProblem::Unterminated);
        place.end = pos_;
        return place;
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

    // A zero-terminated UTF-16LE name; answers where its units end, before the terminator.
    std::size_t String() {
        // Four units at a time while no zero unit is among them: most of a large file is names.
        constexpr std::uint64_t kLow = 0x0001000100010001;
        constexpr std::uint64_t kHigh = 0x8000800080008000;
        while (bytes_.size() - pos_ >= sizeof(std::uint64_t)) {
            std::uint64_t units = 0;
            std::memcpy(&units, bytes_.data() + pos_, sizeof units);
            if (((units - kLow) & ~units & kHigh) != 0) break;  // a zero unit, read one by one below
            pos_ += sizeof units;
        }
        while (true) {
            if (bytes_.size() - pos_ == 1) throw PolicyReadError(pos_, PolicyProblem::OddStringLength);
            if (AtEnd()) throw PolicyReadError(pos_, PolicyProblem::Truncated);
            const bool terminator = bytes_[pos_] == 0 && bytes_[pos_ + 1] == 0;
            pos_ += 2;
            if (terminator) return pos_ - 2;
        }
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

namespace {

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

PolicyFile PolicyFile::Read(std::vector<std::uint8_t> bytes) {
    PolicyFile file;
    if (bytes.empty()) return file;
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    file.bytes_ = shared;
    PolicyScanner scanner(*shared);
    scanner.Header();
    // Room for as many entries as files hold when their keys are short, so a long file is not moved to
    // ever larger arrays as it is read; memory reserved and never reached is never touched.
    constexpr std::size_t kShortEntry = 48;
    file.places_.reserve(shared->size() / kShortEntry);
    while (!scanner.AtEnd()) file.places_.push_back(scanner.Entry());
    return file;
}

// Almost every name is ASCII: it becomes UTF-8 as it is read, with no UTF-16 copy on the way.
std::string PolicyFile::Text(std::size_t begin, std::size_t end) const {
    const std::size_t units = (end - begin) / 2;
    bool ascii = true;
    const std::vector<std::uint8_t>& bytes = *bytes_;
    for (std::size_t i = 0; i < units && ascii; ++i)
        ascii = bytes[begin + 2 * i + 1] == 0 && bytes[begin + 2 * i] < 0x80;
    if (ascii) {
        std::string text(units, '\0');
        for (std::size_t i = 0; i < units; ++i) text[i] = static_cast<char>(bytes[begin + 2 * i]);
        return text;
    }
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[begin + 2 * i] | (bytes[begin + 2 * i + 1] << 8));
    return Utf16ToUtf8(text);
}

std::string PolicyFile::Key(std::size_t entry) const {
    return Text(places_[entry].begin + 2, places_[entry].keyEnd);
}

std::string PolicyFile::Value(std::size_t entry) const {
    return Text(places_[entry].keyEnd + 4, places_[entry].valueEnd);
}

std::span<const std::uint8_t> PolicyFile::Data(std::size_t entry) const {
    const Place& place = places_[entry];
    return std::span<const std::uint8_t>(*bytes_).subspan(place.dataBegin, place.end - 2 - place.dataBegin);
}

std::span<const std::uint8_t> PolicyFile::KeyBytes(std::size_t entry) const {
    const Place& place = places_[entry];
    return std::span<const std::uint8_t>(*bytes_).subspan(place.begin + 2, place.keyEnd - place.begin - 2);
}

bool PolicyFile::IsInstruction(std::size_t entry) const {
    const std::size_t value = places_[entry].keyEnd + 4;
    const std::vector<std::uint8_t>& bytes = *bytes_;
    return places_[entry].valueEnd - value >= 4 && bytes[value] == '*' && bytes[value + 1] == 0 &&
           bytes[value + 2] == '*' && bytes[value + 3] == 0;
}

PolicyEntry PolicyFile::Entry(std::size_t entry) const {
    PolicyEntry decoded;
    decoded.key = Key(entry);
    decoded.value = Value(entry);
    decoded.type = Type(entry);
    const std::span<const std::uint8_t> data = Data(entry);
    decoded.data.assign(data.begin(), data.end());
    decoded.source = Source(entry);
    return decoded;
}

PolicyDocument ReadPolicy(std::vector<std::uint8_t> bytes) {
    const PolicyFile file = PolicyFile::Read(std::move(bytes));
    PolicyDocument doc;
    doc.entries.reserve(file.Size());
    for (std::size_t i = 0; i < file.Size(); ++i) doc.entries.push_back(file.Entry(i));
    doc.bytes = file.Bytes();
    return doc;
}

}  // namespace regtweak
