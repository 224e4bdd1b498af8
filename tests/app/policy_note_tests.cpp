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
constexpr char kIvanSid[] = "S-1-5-21-1-2-3-1001";
const std::string kSysvol = "\\\\corp.example\\SysVol\\corp.example\\Policies\\";
const std::string kClasses = kSysvol + "{6AC1786C-016F-11D2-945F-00C04FB984F9}";
const std::string kTeachers = kSysvol + "{31B2F340-016D-11D2-945F-00C04FB984F9}";

// A domain's policy as the client records it among the applied ones: linked to the domain.
AppliedPolicyEntry DomainEntry(const std::string& name, const std::string& folder, const char* half) {
    return {name, "{" + name + "}", folder + "\\" + half, 3};
}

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
    std::string Id() const override { return kIvanSid; }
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

// Every setting set in the policy files userPol and machinePol, each to a value the window does not hold:
// the longest outcome line for each.
void PlantEverySetting(PlantedMachine& machine, const std::string& userPol, const std::string& machinePol);

class PolicyNote : public WindowTest {
protected:
    // Waits for the pane to hold part, handling the window's messages meanwhile.
    bool PaneComesToHold(const std::string& part) {
        const DWORD until = GetTickCount() + 5000;
        while (Text(Control::Memo1).find(part) == std::string::npos && GetTickCount() < until) {
            Sleep(20);
            Pump();
        }
        return Text(Control::Memo1).find(part) != std::string::npos;
    }
    // Selects every setting in turn: each pane must hold part and every line of it be seen.
    void ExpectEverySettingFits(const std::wstring& part);
    // Opens a person's registry under the longest local notes: every setting set by the computer policy
    // to a value the window does not hold, a group policy whose turn waits on the membership, left
    // unanswered (the look-up is returned) so that its line comes too, and a version on which Microsoft
    // documents settings as ineffective, so that theirs comes as well.
    std::shared_ptr<HeldMembership> OpenWithTheLongestLocalNotes(PlantedMachine& machine);
};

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

std::shared_ptr<HeldMembership> PolicyNote::OpenWithTheLongestLocalNotes(PlantedMachine& machine) {
    PlantEverySetting(machine, kComputerPolicy, kComputerMachinePolicy);
    machine.files[kNonAdministratorsPolicy] = testing::PolFile({});
    layerMachine_ = &machine;
    auto membership = std::make_shared<HeldMembership>();
    membership_ = membership;
    windowsVersion_ = WindowsVersion{10, 0, 22631};
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();
    return membership;
}

void PolicyNote::ExpectEverySettingFits(const std::wstring& part) {
    const HWND pane = Get(Control::Memo1);
    RECT format{};
    SendMessageW(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    for (const Setting& setting : kCatalogue) {
        Select(setting.list == List::User ? Control::User : Control::Users, setting.index);
        const std::wstring text = WindowText(pane);
        EXPECT_NE(text.find(part), std::wstring::npos) << "no note to measure: " << Narrow(text);
        EXPECT_LE(TextHeight(pane, text, format.right - format.left), format.bottom - format.top)
            << "runs out of the pane: " << Narrow(text);
    }
}

std::u16string Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

void PlantEverySetting(PlantedMachine& machine, const std::string& userPol, const std::string& machinePol) {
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
    machine.files[userPol] = testing::PolFile(user);
    machine.files[machinePol] = testing::PolFile(computer);
}

TEST_F(PolicyNote, EveryLineThePaneHoldsIsVisibleForEverySettingWithTheLongestNotes) {
    PlantedMachine machine;
    const auto membership = OpenWithTheLongestLocalNotes(machine);
    ExpectEverySettingFits(L"Итог");
    membership->Release(false);
}

TEST_F(PolicyNote, ADomainPolicyIsReadOffTheWindowsThreadAndNamedWhenUnreadable) {
    PlantedMachine machine;
    machine.files[kComputerPolicy] =
        testing::PolFile({{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                           u"**del.NoRun", 1, testing::Marker()}});
    // The client applied "Учителя" first: "Классы" decides what it sets, whatever "Учителя" holds.
    machine.applied[kIvanSid] = {DomainEntry("Учителя", kTeachers, "User"),
                                 DomainEntry("Классы", kClasses, "User")};
    machine.files[kClasses + "\\User\\Registry.pol"] =
        testing::PolFile({{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4,
                           testing::Dword(1)}});
    machine.failing[kTeachers + "\\User\\Registry.pol"] = "Отказано в доступе.";
    layerMachine_ = &machine;
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();

    Select(Control::User, 9);
    const std::string domainLine = "Домен: включено (\"Классы\") — перекрывает локальные политики";
    EXPECT_TRUE(PaneComesToHold(domainLine)) << Text(Control::Memo1);
    EXPECT_EQ(Text(Control::Memo1).find("Итог неизвестен"), std::string::npos) << Text(Control::Memo1);
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    const std::string described = DescriptionOfItem(*user, 10);
    EXPECT_NE(described.find("Политика домена \"Классы\": включено — перекрывает все локальные политики"),
              std::string::npos)
        << described;
    EXPECT_NE(described.find("Политика домена \"Учителя\" не прочитана: не удалось прочитать файл \"" +
                             kTeachers + "\\User\\Registry.pol\": Отказано в доступе."),
              std::string::npos)
        << described;
    // Where no policy read sets it, the unread one may decide it.
    Select(Control::User, 2);
    EXPECT_EQ(Text(Control::Memo1),
              "Установка этого параметра скрывает все элементы и программы на Рабочем столе Windows.\r\n\r\n"
              "Итог неизвестен: не прочитана политика домена \"Учителя\"");
}

TEST_F(PolicyNote, ADomainPolicysFileThatNeverArrivesLeavesTheWindowAnswering) {
    PlantedMachine machine;
    machine.applied[kIvanSid] = {DomainEntry("Классы", kClasses, "User")};
    machine.files[kClasses + "\\User\\Registry.pol"] =
        testing::PolFile({{u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", u"NoRun", 4,
                           testing::Dword(1)}});
    machine.HoldReadsUnder(kSysvol);
    layerMachine_ = &machine;
    domainBound_ = std::chrono::milliseconds(300);
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();

    Select(Control::User, 9);
    EXPECT_NE(Text(Control::Memo1).find("Итог уточняется: читаются политики домена"), std::string::npos)
        << Text(Control::Memo1);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(Form().Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    // Past the bound the policy is named unread, with the bound as the reason.
    EXPECT_TRUE(PaneComesToHold("Итог неизвестен: не прочитана политика домена \"Классы\""))
        << Text(Control::Memo1);
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    EXPECT_NE(DescriptionOfItem(*user, 10).find("не прочитана: нет ответа за 300 мс"), std::string::npos)
        << DescriptionOfItem(*user, 10);
    EXPECT_EQ(machine.Held(), 1);

    // A late answer is still what the domain sets: the pane takes it, and the reading is over before the
    // machine goes.
    machine.Release();
    EXPECT_TRUE(PaneComesToHold("Домен: включено (\"Классы\") — перекрывает локальные политики"))
        << Text(Control::Memo1);
}

TEST_F(PolicyNote, EveryLineThePaneHoldsIsVisibleWithTheDomainsLongestNotes) {
    PlantedMachine machine;
    const std::string longName = "Ограничения для компьютерных классов школы";
    machine.applied[kIvanSid] = {DomainEntry("Учителя", kTeachers, "User"),
                                 DomainEntry(longName, kClasses, "User")};
    machine.applied[LocalPolicyMachine::kComputerHalf] = {DomainEntry(longName, kClasses, "Machine")};
    PlantEverySetting(machine, kClasses + "\\User\\Registry.pol", kClasses + "\\Machine\\Registry.pol");
    machine.failing[kTeachers + "\\User\\Registry.pol"] = "Отказано в доступе.";
    layerMachine_ = &machine;
    windowsVersion_ = WindowsVersion{10, 0, 22631};
    startTarget_ = std::make_unique<PersonTarget>(store_);
    Open();
    Select(Control::User, 0);
    ASSERT_TRUE(PaneComesToHold("Домен: ")) << Text(Control::Memo1);
    ExpectEverySettingFits(L"Домен: ");
}

// Everything still being asked: the local layers' outcome, the membership and the domain's files.
TEST_F(PolicyNote, EveryLineThePaneHoldsIsVisibleWhileTheDomainIsStillRead) {
    PlantedMachine machine;
    machine.applied[kIvanSid] = {DomainEntry("Классы", kClasses, "User")};
    machine.applied[LocalPolicyMachine::kComputerHalf] = {DomainEntry("Классы", kClasses, "Machine")};
    machine.HoldReadsUnder(kSysvol);
    const auto membership = OpenWithTheLongestLocalNotes(machine);
    ExpectEverySettingFits(L"Итог уточняется: читаются политики домена");
    membership->Release(false);
    machine.Release();
    // The domain's policies set nothing: once read, the local outcome is the outcome again (and the
    // reading is over before the machine goes).
    EXPECT_TRUE(PaneComesToHold("Итог: значение 4000000 (\"Все пользователи\")")) << Text(Control::Memo1);
}

}  // namespace
}  // namespace regtweak::test
