#pragma once
// A small XML reader for what the tests read back out of the program, its manifest: elements with their
// namespace resolved as Windows resolves it (the default xmlns and prefixes, inherited by children),
// attributes, and text. It refuses what is not well-formed, as Windows refuses to start a program whose
// manifest is not; DTDs and CDATA sections, which a manifest never holds, are refused too.

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace regtweak::testing {

struct XmlElement {
    std::string space;                                           // the namespace's URI
    std::string name;                                            // the local name
    std::map<std::string, std::string, std::less<>> attributes;  // by name as written; xmlns ones left out
    std::string text;                                            // the text directly inside, entities decoded
    std::vector<XmlElement> children;

    // The children of that namespace and local name, in document order.
    std::vector<const XmlElement*> Children(std::string_view childSpace, std::string_view childName) const {
        std::vector<const XmlElement*> found;
        for (const XmlElement& child : children) {
            if (child.space == childSpace && child.name == childName) found.push_back(&child);
        }
        return found;
    }
    std::string Attribute(std::string_view attribute) const {
        const auto found = attributes.find(attribute);
        return found == attributes.end() ? std::string() : found->second;
    }
};

class XmlError : public std::runtime_error {
public:
    XmlError(std::size_t offset, const std::string& what)
        : std::runtime_error("XML at byte " + std::to_string(offset) + ": " + what) {}
};

namespace xml_detail {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    XmlElement Document() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
        SkipMisc();
        if (at_ >= text_.size() || text_[at_] != '<') Fail("no root element");
        XmlElement root = Element({{"xml", "http://www.w3.org/XML/1998/namespace"}});
        SkipMisc();
        if (at_ != text_.size()) Fail("something after the root element");
        return root;
    }

private:
    using Prefixes = std::map<std::string, std::string, std::less<>>;

    [[noreturn]] void Fail(const std::string& what) const { throw XmlError(at_, what); }

    bool Starts(std::string_view with) const { return text_.substr(at_, with.size()) == with; }

    void Expect(std::string_view what) {
        if (!Starts(what)) Fail("expected \"" + std::string(what) + "\"");
        at_ += what.size();
    }

    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }

    void SkipPast(std::string_view end) {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string_view::npos) Fail("no \"" + std::string(end) + "\"");
        at_ = found + end.size();
    }

    // A comment or a processing instruction (the XML declaration among them) here, passed over.
    bool SkippedMarkup() {
        if (Starts("<!--")) {
            SkipPast("-->");
            return true;
        }
        if (Starts("<?")) {
            SkipPast("?>");
            return true;
        }
        if (Starts("<!")) Fail("a DTD or CDATA section");
        return false;
    }

    // What may stand around the root element.
    void SkipMisc() {
        do {
            SkipSpace();
        } while (SkippedMarkup());
    }

    std::string Name() {
        const std::size_t start = at_;
        static constexpr std::string_view kEnds = " \t\r\n/>=\"'<&";
        while (at_ < text_.size() && kEnds.find(text_[at_]) == std::string_view::npos) ++at_;
        if (at_ == start) Fail("expected a name");
        return std::string(text_.substr(start, at_ - start));
    }

    std::string Decoded(std::string_view raw) const {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '&') {
                out += raw[i++];
                continue;
            }
            bool known = false;
            for (const auto& [entity, character] : kEntities) {
                if (raw.substr(i, entity.size()) == entity) {
                    out += character;
                    i += entity.size();
                    known = true;
                    break;
                }
            }
            if (!known) throw XmlError(at_, "an entity other than the five predefined ones");
        }
        return out;
    }

    std::string QuotedValue() {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) Fail("expected a quoted value");
        const char quote = text_[at_++];
        const std::size_t end = text_.find(quote, at_);
        if (end == std::string_view::npos) Fail("an unterminated value");
        const std::string_view raw = text_.substr(at_, end - at_);
        if (raw.find('<') != std::string_view::npos) Fail("'<' in a value");
        at_ = end + 1;
        return Decoded(raw);
    }

    static std::pair<std::string, std::string> Split(const std::string& qualified) {
        const std::size_t colon = qualified.find(':');
        if (colon == std::string::npos) return {"", qualified};
        return {qualified.substr(0, colon), qualified.substr(colon + 1)};
    }

    XmlElement Element(Prefixes prefixes) {
        Expect("<");
        const std::string qualified = Name();
        std::map<std::string, std::string, std::less<>> written;
        for (;;) {
            const std::size_t before = at_;
            SkipSpace();
            if (Starts("/>") || Starts(">")) break;
            if (at_ == before) Fail("expected a blank before an attribute");
            std::string attribute = Name();
            SkipSpace();
            Expect("=");
            SkipSpace();
            if (!written.emplace(std::move(attribute), QuotedValue()).second) Fail("a repeated attribute");
        }

        XmlElement element;
        for (const auto& [attribute, value] : written) {
            if (attribute == "xmlns") {
                prefixes[""] = value;
            } else if (attribute.rfind("xmlns:", 0) == 0) {
                prefixes[attribute.substr(6)] = value;
            } else {
                element.attributes.emplace(attribute, value);
            }
        }
        const auto [prefix, local] = Split(qualified);
        const auto space = prefixes.find(prefix);
        if (space == prefixes.end() && !prefix.empty()) Fail("an undeclared prefix \"" + prefix + "\"");
        element.space = space == prefixes.end() ? "" : space->second;
        element.name = local;

        if (Starts("/>")) {
            at_ += 2;
            return element;
        }
        Expect(">");
        for (;;) {
            const std::size_t textEnd = text_.find('<', at_);
            if (textEnd == std::string_view::npos) Fail("no end tag for <" + qualified + ">");
            element.text += Decoded(text_.substr(at_, textEnd - at_));
            at_ = textEnd;
            if (Starts("</")) {
                at_ += 2;
                if (Name() != qualified) Fail("an end tag that does not match <" + qualified + ">");
                SkipSpace();
                Expect(">");
                return element;
            }
            if (!SkippedMarkup()) element.children.push_back(Element(prefixes));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace xml_detail

// The document's root element; throws XmlError, naming the byte, on what is not well-formed.
inline XmlElement ReadXml(std::string_view document) {
    return xml_detail::Reader(document).Document();
}

}  // namespace regtweak::testing
