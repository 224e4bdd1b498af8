// What the window says under a setting's description, in the description pane and to screen readers.
#include <chrono>
#include <exception>
#include <utility>

#include "app/start/application.h"
#include "app/window/check_list.h"
#include "app/window/main_window.h"
#include "settings/layer_note.h"

namespace regtweak {

namespace {

// A local policy's state of the setting, in words: the square alone does not tell it to everybody.
std::string StateNote(TargetKind kind, HWND list, int index) {
    if (kind != TargetKind::Policy) return {};
    switch (CheckListMark(list, index)) {
        case CheckMark::Checked:
            return "Состояние в этой политике: Включено";
        case CheckMark::Cleared:
            return "Состояние в этой политике: Отключено";
        case CheckMark::Mixed:
            break;
    }
    return "Состояние в этой политике: Не задано";
}

// The reason a bound ran out, in the units it was given in.
std::string NoAnswerWithin(std::chrono::milliseconds bound) {
    if (bound.count() % 1000 == 0) return "нет ответа за " + std::to_string(bound.count() / 1000) + " с";
    return "нет ответа за " + std::to_string(bound.count()) + " мс";
}

void AddLine(std::string& note, std::string_view line) {
    if (line.empty()) return;
    if (!note.empty()) note += "\r\n";
    note += line;
}

}  // namespace

const PolicyLayers& TForm1::Layers() {
    if (layers_) return *layers_;
    const LayerSubject subject = target_->Subject();
    if (NeedsMembership(subject) && !membershipQuestion_ &&
        membership_.state == MembershipAnswer::State::Asking) {
        if (!options_.membership) {
            membership_ = {MembershipAnswer::State::Unknown, "узнавать членство в группах некому"};
        } else {
            try {
                membershipQuestion_.emplace(window_.get(), options_.membership, subject.sid,
                                            ++membershipQuestions_);
                SetTimer(window_.get(), kMembershipTimer, static_cast<UINT>(options_.membershipBound.count()),
                         nullptr);
            } catch (const std::exception& e) {
                membership_ = {MembershipAnswer::State::Unknown, e.what()};
            }
        }
    }
    if (!domainListed_) {
        domainListed_ = true;
        domain_ = ListDomainLayers(subject, *options_.layerMachine);
        if (domain_.state == DomainLayers::State::Reading) {
            try {
                domainReading_.emplace(window_.get(), *options_.layerMachine, domain_, ++domainReadings_);
                SetTimer(window_.get(), kDomainTimer, static_cast<UINT>(options_.domainBound.count()),
                         nullptr);
            } catch (const std::exception& e) {
                domain_ = UnreadFor(std::move(domain_), e.what());
            }
        }
    }
    layers_ = ReadPolicyLayers(subject, *options_.layerMachine, membership_, domain_);
    return *layers_;
}

std::string TForm1::SettingNote(List list, int index, bool forScreenReader) {
    if (index < 0) return {};
    std::string note = StateNote(target_->Kind(), ListOf(list), index);
    // A state an entry of another form decides (another program's deletion, the animation kept on) is
    // named, so the administrator can find it in the file.
    if (const std::size_t at = CatalogueIndexOf(list, index); loadedPolicy_ && at < kCatalogue.size()) {
        const SettingInPolicy& said = (*loadedPolicy_)[at];
        if (!said.ownForm && !said.decidingEntry.empty())
            AddLine(note, "Это состояние задаёт запись файла политики " + said.decidingEntry);
    }
    if (options_.windowsVersion) AddLine(note, VersionNote(list, index, *options_.windowsVersion));
    if (options_.layerMachine == nullptr) return note;
    try {
        const LayerNote layers = SayLayers(Layers(), list, index, *this);
        for (const std::string& line : layers.pane) AddLine(note, line);
        if (forScreenReader) {
            for (const std::string& line : layers.more) AddLine(note, line);
        }
    } catch (const std::exception& e) {
        // The note is an aid: the description and the window go on without it.
        AddLine(note, "Не удалось узнать, что задают другие локальные политики: " + std::string(e.what()));
    }
    return note;
}

void TForm1::MembershipAnswered(WPARAM question) {
    if (!membershipQuestion_ || membershipQuestion_->Number() != question) return;
    const std::optional<MembershipAnswer> answer = membershipQuestion_->Answer();
    if (!answer) return;
    // An answer later than the bound is still the account's membership: the pane takes it.
    KillTimer(window_.get(), kMembershipTimer);
    membership_ = *answer;
    layers_.reset();
    if (describedList_) ShowDescription(*describedList_);
}

void TForm1::MembershipTimedOut() {
    KillTimer(window_.get(), kMembershipTimer);
    if (membership_.state != MembershipAnswer::State::Asking) return;
    membership_ = {MembershipAnswer::State::Unknown, NoAnswerWithin(options_.membershipBound)};
    layers_.reset();
    if (describedList_) ShowDescription(*describedList_);
}

void TForm1::DomainPoliciesRead(WPARAM reading) {
    if (!domainReading_ || domainReading_->Number() != reading) return;
    std::optional<DomainLayers> answer = domainReading_->Answer();
    if (!answer) return;
    // Files read later than the bound are still what the domain sets: the pane takes them.
    KillTimer(window_.get(), kDomainTimer);
    domain_ = std::move(*answer);
    layers_.reset();
    if (describedList_) ShowDescription(*describedList_);
}

void TForm1::DomainTimedOut() {
    KillTimer(window_.get(), kDomainTimer);
    if (domain_.state != DomainLayers::State::Reading) return;
    domain_ = UnreadFor(std::move(domain_), NoAnswerWithin(options_.domainBound));
    layers_.reset();
    if (describedList_) ShowDescription(*describedList_);
}

void TForm1::MarkFlipped(List list, int index) noexcept {
    RunHandler(dialogs_, [&] {
        if (index == ListItemIndex(ListOf(list))) ShowDescription(list);
    });
}

}  // namespace regtweak
