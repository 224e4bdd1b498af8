// The window's note of what the other local policies set: in the description pane and in the item's
// accessible description alike, following the mark, and read only once a note is first needed.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "accessible_client.h"
#include "settings/layer_note.h"
#include "settings/policy_layers.h"
#include "tests/support/planted_policy_machine.h"
#include "tests/support/policy_bytes.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

constexpr char kComputerPolicy[] = "C:\\Windows\\System32\\GroupPolicy\\User\\Registry.pol";
constexpr char kComputerMachinePolicy[] = "C:\\Windows\\System32\\GroupPolicy\\Machine\\Registry.pol";
constexpr char kNonAdministratorsPolicy[] =
    "C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol";

using PlantedMachine = testing::PlantedPolicyMachine;

// A look-up that answers only when the test lets it, as one waiting on an unreachable domain controller
// would never answer while the test looks.
class HeldMembership final : public AdministratorMembership {
public:
    bool IsAdministrator(const std::string&) override {
        std::unique_lock<std::mutex> lock(mutex_);
        asked_ = true;
        released_.wait(lock, [this] { return released; });
        return administrator;
    }
    void Release(bool isAdministrator) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            released = true;
            administrator = isAdministrator;
        }
        released_.notify_all();
    }
    bool Asked() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    bool administrator = false;
    bool asked_ = false;
};

// A person's registry in memory.
class PersonTarget final : public Target {
public:
    explicit PersonTarget(RegistryStore& store) : store_(store) {}
    std::string Id() const override { return "S-1-5-21-1-2-3-1001"; }
    std::string Caption() const override { return "Для пользователя \"PC\\ivan\""; }
    bool SessionEffects() const override { return false; }
    RegistryStore& Open() override { return store_; }
    LayerSubject Subject() const override {
        return {LayerSubject::Kind::Person, LocalPolicyKind::AllUsers, Id(), "PC\\ivan"};
    }
    std::string Close() noexcept override { return {}; }

private:
    RegistryStore& store_;
};

std::string DescriptionOfItem(IAccessible& object, long id) {
    BSTR text = nullptr;
    const VARIANT child = Child(id);
    if (object.get_accDescription(child, &text) != S_OK || text == nullptr) return {};
    std::string narrow = Narrow(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return narrow;
}

class PolicyNote : public WindowTest {};

TEST_F(PolicyNote, NamesTheOutcomeUnderTheDescriptionAndTheWholeAccountToScreenReaders) {
    PlantedMachine machine;
    machine.files[kComputerPolicy] =
        testing::PolFile({{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4,
                           testing::Dword(1)}});
    layerMachine_ = &machine;
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();
    EXPECT_EQ(machine.reads, 0) << "the layers were read before any note was needed";

    const std::string description =
        "Этот параметр не дает пользователям запускать программы или процессы из меню \"Пуск\",  удаляя этот "
        "пункт полностью.\r\n\r\n";
    const std::string outcome = "Итог для \"PC\\ivan\": включено (\"Все пользователи\")";
    const std::string wontStick = " — изменение здесь временно";
    const std::string account =
        "\r\nЛокальная политика \"Все пользователи\": включено\r\nКлиент групповой политики "
        "применяет локальные политики по очереди";
    Select(Control::User, 9);
    EXPECT_EQ(Text(Control::Memo1), description + outcome + wontStick);
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    EXPECT_EQ(DescriptionOfItem(*user, 10).substr(0, Text(Control::Memo1).size() + account.size()),
              Text(Control::Memo1) + account);
    const int reads = machine.reads;
    EXPECT_GT(reads, 0);

    // Marked as the policy sets it, the change sticks; the layers are not read again for it.
    DoubleClick(Control::User);
    EXPECT_EQ(Text(Control::Memo1), description + outcome);
    EXPECT_EQ(DescriptionOfItem(*user, 10).substr(0, Text(Control::Memo1).size() + account.size()),
              Text(Control::Memo1) + account);
    EXPECT_EQ(machine.reads, reads);
    // The space bar flips the mark inside the list; the pane follows it.
    TypeChar(Get(Control::User), L' ');
    EXPECT_EQ(Text(Control::Memo1), description + outcome + wontStick);

    // A setting no policy sets has its description alone.
    Select(Control::User, 2);
    EXPECT_EQ(Text(Control::Memo1),
              "Установка этого параметра скрывает все элементы и программы на Рабочем столе Windows.");
    EXPECT_EQ(DescriptionOfItem(*user, 3), Text(Control::Memo1));
}

TEST_F(PolicyNote, AMembershipLookUpThatNeverAnswersLeavesTheWindowAnswering) {
    PlantedMachine machine;
    machine.files[kNonAdministratorsPolicy] =
        testing::PolFile({{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4,
                           testing::Dword(1)}});
    layerMachine_ = &machine;
    const auto membership = std::make_shared<HeldMembership>();
    membership_ = membership;
    membershipBound_ = std::chrono::milliseconds(300);
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();

    Select(Control::User, 9);
    EXPECT_NE(Text(Control::Memo1).find("Итог уточняется: выясняется, администратор ли \"PC\\ivan\""),
              std::string::npos)
        << Text(Control::Memo1);
    // The window answers a message from outside at once while the look-up hangs.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(Form().Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    // Past the bound the pane says the membership is unknown.
    const DWORD until = GetTickCount() + 5000;
    while (Text(Control::Memo1).find("Итог неполон") == std::string::npos && GetTickCount() < until) {
        Sleep(20);
        Pump();
    }
    EXPECT_NE(Text(Control::Memo1)
                  .find("Итог неполон: неизвестно, администратор ли \"PC\\ivan\", политики групп "
                        "не учтены"),
              std::string::npos)
        << Text(Control::Memo1);
    EXPECT_TRUE(membership->Asked());

    // A late answer is still the account's membership: the non-administrators' policy then applies.
    membership->Release(false);
    const DWORD later = GetTickCount() + 5000;
    while (Text(Control::Memo1).find("Итог для") == std::string::npos && GetTickCount() < later) {
        Sleep(20);
        Pump();
    }
    EXPECT_NE(Text(Control::Memo1).find("Итог для \"PC\\ivan\": включено (\"Не администраторы\")"),
              std::string::npos)
        << Text(Control::Memo1);
}

TEST_F(PolicyNote, AVersionMicrosoftDocumentsTheSettingAsIneffectiveOnIsSaid) {
    windowsVersion_ = WindowsVersion{10, 0, 22631};
    Open();
    const std::string line = "В этой версии Windows параметр не действует (документация Microsoft)";
    Select(Control::User, 9);
    EXPECT_EQ(
        Text(Control::Memo1),
        "Этот параметр не дает пользователям запускать программы или процессы из меню \"Пуск\",  удаляя "
        "этот пункт полностью.\r\n\r\n" +
            line);
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    EXPECT_EQ(DescriptionOfItem(*user, 10), Text(Control::Memo1));
    // A setting Microsoft states nothing against says nothing.
    Select(Control::User, 2);
    EXPECT_EQ(Text(Control::Memo1),
              "Установка этого параметра скрывает все элементы и программы на Рабочем столе Windows.");
}

// The pane's text measured as the pane wraps it, with the pane's own font and formatting width: the
// pane cannot scroll, so a line below its bottom is never seen.
int TextHeight(HWND pane, const std::wstring& text, int width) {
    const HDC dc = GetDC(pane);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(pane, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(pane, dc);
    return needed.bottom;
}

std::u16string Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Every setting set by the computer policy, each to a value the window does not hold: the longest
// outcome line for each.
void PlantEverySetting(PlantedMachine& machine) {
    std::vector<testing::PolEntry> user;
    std::vector<testing::PolEntry> computer;
    for (const Setting& setting : kCatalogue) {
        const std::u16string key = Wide(KeyPathOf(setting.key).path.substr(1));
        std::vector<testing::PolEntry>& into = setting.list == List::Users ? computer : user;
        switch (setting.kind) {
            case Kind::Flag:
                into.push_back({key, Wide(setting.value), 4, testing::Dword(1)});
                break;
            case Kind::DriveMask:
                into.push_back({key, Wide(setting.value), 4, testing::Dword(0x03FFFFFF)});
                break;
            case Kind::ProgramList:
                into.push_back({key, Wide(setting.value), 4, testing::Dword(1)});
                for (int i = 1; i <= 12; ++i)
                    into.push_back(
                        {key + u"\\RestrictRun", Wide(std::to_string(i)), 1, testing::Sz(u"a.exe")});
                break;
            case Kind::TextValue:
                into.push_back({key, Wide(setting.value), 1, testing::Sz(u"4000000")});
                break;
            case Kind::TextFlag:
                into.push_back({key, Wide(setting.value), 1, testing::Sz(u"0")});
                break;
        }
    }
    machine.files[kComputerPolicy] = testing::PolFile(user);
    machine.files[kComputerMachinePolicy] = testing::PolFile(computer);
    // A group policy whose turn waits on the membership.
    machine.files[kNonAdministratorsPolicy] = testing::PolFile({});
}

TEST_F(PolicyNote, EveryLineThePaneHoldsIsVisibleForEverySettingWithTheLongestNotes) {
    PlantedMachine machine;
    PlantEverySetting(machine);
    layerMachine_ = &machine;
    // Unanswered, so that the membership's line comes too; a version on which Microsoft documents
    // settings as ineffective, so that theirs comes as well.
    const auto membership = std::make_shared<HeldMembership>();
    membership_ = membership;
    windowsVersion_ = WindowsVersion{10, 0, 22631};
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();
    const HWND pane = Get(Control::Memo1);
    RECT format{};
    SendMessageW(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    int notes = 0;
    for (const Setting& setting : kCatalogue) {
        Select(setting.list == List::User ? Control::User : Control::Users, setting.index);
        const std::wstring text = WindowText(pane);
        if (text.find(L"Итог") != std::wstring::npos) ++notes;
        EXPECT_LE(TextHeight(pane, text, format.right - format.left), format.bottom - format.top)
            << "runs out of the pane: " << Narrow(text);
    }
    EXPECT_EQ(notes, static_cast<int>(kCatalogue.size())) << "a setting had no outcome to measure";
    membership->Release(false);
}

}  // namespace
}  // namespace regtweak::test
