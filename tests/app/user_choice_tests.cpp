// The window on another user: started on one, switched from the system menu, OK writing into that
// user's root, and the root let go when the window moves on or the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/choose_user_command.h"
#include "app/dialogs/people_choices.h"
#include "app/files/export_commands.h"
#include "app/start/session_user.h"
#include "platform/errors.h"
#include "tests/support/policy_listener.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

constexpr char kExplorer[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kPupilSid[] = "S-1-5-21-7-7-7-1001";
constexpr char kGoneSid[] = "S-1-5-21-7-7-7-1002";

// One user's registry, as Windows keeps another user's hive: mounted while its target is open, and
// refusing to unload while any key handle into it is open (RegUnLoadKeyW answers ERROR_ACCESS_DENIED
// then), so the window must close its keys first without counting on a second try.
struct FakeUser {
    explicit FakeUser(std::string sid) : sid(std::move(sid)), store("HKU\\" + this->sid) {}
    std::string Root() const { return "HKU\\" + sid; }

    std::string sid;
    MemoryStore store;
    bool owned = false;    // a target of the window holds it
    bool mounted = false;  // between Open and a Close that worked
    int mounts = 0;
    int refusedCloses = 0;
    int failingCloses = 0;       // how many closes fail before one works, whatever handles are open
    bool failingCommit = false;  // OK's reload fails, as a target that puts its writes elsewhere can
    bool failingAccess = false;  // every call into the registry is refused
    std::string warning;
};

class FakeTarget final : public Target {
public:
    FakeTarget(FakeUser& user, std::string caption) : user_(user), caption_(std::move(caption)) {
        user_.owned = true;
        user_.store.SetFaultHook(
            [&user](const StoreCallInfo&) { return user.failingAccess ? kAccessDenied : 0; });
    }
    ~FakeTarget() override { user_.owned = false; }
    std::string Id() const override { return user_.sid; }
    std::string Caption() const override { return caption_; }
    bool SessionEffects() const override { return false; }
    std::string Warning() const override { return user_.warning; }
    RegistryStore& Commit() override {
        if (user_.failingCommit) throw EUserTargetError("Не удалось прочитать записанное.");
        return Open();
    }
    RegistryStore& Open() override {
        if (!user_.mounted) ++user_.mounts;
        user_.mounted = true;
        return user_.store;
    }
    std::string Close() noexcept override {
        if (!user_.mounted) return {};
        if (user_.store.OpenHandleCount() > 0 || user_.failingCloses > 0) {
            ++user_.refusedCloses;
            if (user_.failingCloses > 0) --user_.failingCloses;
            return "Не удалось выгрузить профиль пользователя \"" + user_.sid + "\".";
        }
        user_.mounted = false;
        return {};
    }

private:
    FakeUser& user_;
    std::string caption_;
};

class FakeTargets final : public UserTargets {
public:
    std::vector<TargetChoice> Choices() override {
        return {{"HOST\\tester", kRunningUserId},
                {"HOST\\pupil", kPupilSid},
                {std::string(kGoneSid) + " (C:\\Users\\gone)", kGoneSid},
                {"Профиль по умолчанию (новые пользователи)", kDefaultProfileId},
                {kDomainPoliciesText, kDomainPoliciesId}};
    }
    // As the directory lists them, sorted by the dialog's order; the first one fails to open.
    std::vector<TargetChoice> DomainPolicies() override {
        ++domainLists;
        if (domainUnreachable) throw EUserTargetError("Не удалось подключиться к каталогу домена.");
        return {{"Журналы", "*gpo:{B}"}, {"Классы", "*gpo:{A}"}};
    }
    std::unique_ptr<Target> Open(const TargetChoice& choice) override {
        if (choice.id == kRunningUserId) return MakeRunningUserTarget(*runningUser, "tester");
        if (choice.id == kGoneSid)
            throw EUserTargetError("Не найден файл профиля пользователя \"S-1-5-21-7-7-7-1002\"");
        if (choice.id == kDefaultProfileId)
            return std::make_unique<FakeTarget>(defaultProfile,
                                                "Для профиля по умолчанию (новые пользователи)");
        if (choice.id == "*gpo:{A}")
            return std::make_unique<FakeTarget>(classes,
                                                "Для групповой политики \"Классы\" (домен school.lan)");
        if (choice.id == "*gpo:{B}") throw EUserTargetError("Объект групповой политики \"Журналы\" удалён.");
        return std::make_unique<FakeTarget>(pupil, "Для пользователя \"pupil\"");
    }
    std::vector<std::string> UnloadAbandoned() override {
        ++sweeps;
        return {};
    }

    RegistryStore* runningUser = nullptr;
    FakeUser pupil{kPupilSid};
    FakeUser defaultProfile{kDefaultProfileId};
    FakeUser classes{"*gpo:{A}"};
    int sweeps = 0;
    int domainLists = 0;
    bool domainUnreachable = false;
};

class UserChoice : public WindowTest {
protected:
    void SetUp() override {
        userTargets_ = &targets_;
        targets_.runningUser = &store_;
        // The running user restricts Run; the pupil may not shut down and has drives C and D hidden.
        store_.PutValue(std::string("HKCU") + kExplorer, "NoRun", kRegDword, DwordData(1));
        targets_.pupil.store.PutValue(targets_.pupil.Root() + kExplorer, "NoClose", kRegDword, DwordData(1));
        targets_.pupil.store.PutValue(targets_.pupil.Root() + kExplorer, "NoDrives", kRegDword,
                                      DwordData(12));
    }
    void ChooseUser(std::optional<std::size_t> answer) {
        dialogs_.userChoices.push_back(answer);
        SendMessageW(Form().Handle(), WM_SYSCOMMAND, kChooseUserCommand, 0);
        Pump();
    }
    std::string Caption() const { return Text(Control::GroupBox1); }

    FakeTargets targets_;
};

// Each window costs seconds under Wine to close: related cases share one.
TEST_F(UserChoice, ChoosingAnotherUserFromTheSystemMenuShowsOnlyThatUsersSettings) {
    exportCommands_ = true;
    Open();
    const HMENU menu = GetSystemMenu(Form().Handle(), FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 5);
    EXPECT_EQ(GetMenuState(menu, count - 5, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(menu, count - 4), kChooseUserCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 3), kExportRegCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 2), kExportPolicyCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), kLoadFileCommand);
    wchar_t text[64] = {};
    GetMenuStringW(menu, kChooseUserCommand, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(Narrow(text), "Выбрать пользователя...");

    ASSERT_EQ(Caption(), "Для пользователя \"tester\"");
    ASSERT_TRUE(Form().Checked(List::User, 9));
    EXPECT_EQ(targets_.sweeps, 1) << "abandoned mounts are not let go of at start";
    ChooseUser(1);
    ASSERT_EQ(dialogs_.userLists.size(), 1u);
    EXPECT_EQ(targets_.sweeps, 2) << "abandoned mounts are not let go of before the profiles are listed";
    EXPECT_EQ(dialogs_.userLists[0],
              (std::vector<std::string>{
                  "HOST\\tester", "HOST\\pupil", "S-1-5-21-7-7-7-1002 (C:\\Users\\gone)",
                  "Профиль по умолчанию (новые пользователи)", "Групповая политика домена..."}));
    EXPECT_EQ(dialogs_.userListCurrent[0], 0u);
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(Form().Checked(List::User, 0));
    EXPECT_FALSE(Form().Checked(List::User, 9)) << "the running user's mark stayed";
    EXPECT_EQ(Text(Control::Edit1), "CD");
    // Between loading and OK the window keeps the form, not the hive: the pupil may log on meanwhile.
    EXPECT_TRUE(targets_.pupil.owned);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(targets_.pupil.refusedCloses, 0) << "a key of the loading was still open when it was let go";

    // The list marks where the window is now, and the running user is chosen back.
    ChooseUser(0);
    EXPECT_EQ(dialogs_.userListCurrent[1], 1u);
    EXPECT_EQ(Caption(), "Для пользователя \"tester\"");
    EXPECT_TRUE(Form().Checked(List::User, 9));
    EXPECT_FALSE(Form().Checked(List::User, 0));
    EXPECT_EQ(Text(Control::Edit1), "");
    EXPECT_FALSE(targets_.pupil.owned);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_FALSE(quit_);

    // Back on the running user, OK tells the other programs, as it always has.
    const testing::PolicyListener listener;
    Click(Control::BitBtn1);
    EXPECT_TRUE(listener.HeardPolicy());
    EXPECT_TRUE(quit_);
}

TEST_F(UserChoice, AChangeIsDiscardedOnlyWhenTheUserSaysSoAndAFailureChangesNothing) {
    Open();
    Form().SetChecked(List::User, 2, true);
    dialogs_.yesToQuestions = false;
    ChooseUser(1);
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(Caption(), "Для пользователя \"tester\"");
    EXPECT_TRUE(Form().Checked(List::User, 2));
    EXPECT_FALSE(targets_.pupil.owned);

    dialogs_.yesToQuestions = true;
    ChooseUser(1);
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_FALSE(Form().Checked(List::User, 2));
    // Cancelling the choice asks nothing and changes nothing.
    ChooseUser(std::nullopt);
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");

    // The pupil's own registry changing meanwhile (a logon, a refresh of policies) is not a change made in
    // the window: nothing is asked.
    targets_.pupil.store.PutValue(targets_.pupil.Root() + kExplorer, "NoRun", kRegDword, DwordData(1));
    ChooseUser(1);
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_TRUE(Form().Checked(List::User, 9)) << "choosing the same user again reads it again";

    // A user that cannot be opened leaves the window where it was.
    ChooseUser(2);
    EXPECT_EQ(dialogs_.errors,
              std::vector<std::string>{"Не найден файл профиля пользователя \"S-1-5-21-7-7-7-1002\""});
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(targets_.pupil.owned);
    EXPECT_FALSE(targets_.pupil.mounted);
}

// The last entry lists the domain's policies in a second dialog; the domain is asked only then.
TEST_F(UserChoice, TheDomainsPoliciesAreChosenFromASecondList) {
    Open();
    EXPECT_EQ(targets_.domainLists, 0) << "the domain was asked before its entry was chosen";
    ChooseUser(std::nullopt);
    EXPECT_EQ(targets_.domainLists, 0);

    // Cancelling the second list stays where the window was.
    dialogs_.userChoices.emplace_back(4);
    ChooseUser(std::nullopt);
    ASSERT_EQ(dialogs_.userLists.size(), 3u);
    EXPECT_EQ(dialogs_.userLists[2], (std::vector<std::string>{"Журналы", "Классы"}));
    EXPECT_EQ(Caption(), "Для пользователя \"tester\"");

    dialogs_.userChoices.emplace_back(4);
    ChooseUser(1);
    EXPECT_EQ(Caption(), "Для групповой политики \"Классы\" (домен school.lan)");
    EXPECT_TRUE(targets_.classes.owned);

    // A policy that cannot be opened, and a domain that cannot be reached, leave the window where it was.
    dialogs_.userChoices.emplace_back(4);
    ChooseUser(0);
    EXPECT_EQ(dialogs_.userListCurrent.back(), 1u) << "the second list does not mark the open policy";
    targets_.domainUnreachable = true;
    ChooseUser(4);
    EXPECT_EQ(dialogs_.errors, (std::vector<std::string>{"Объект групповой политики \"Журналы\" удалён.",
                                                         "Не удалось подключиться к каталогу домена."}));
    EXPECT_EQ(targets_.domainLists, 4);
    EXPECT_EQ(Caption(), "Для групповой политики \"Классы\" (домен school.lan)");
    EXPECT_TRUE(targets_.classes.owned);
}

TEST_F(UserChoice, OkWritesIntoTheChosenUsersRootAndLetsItGo) {
    Open();
    ChooseUser(3);
    EXPECT_EQ(Caption(), "Для профиля по умолчанию (новые пользователи)");
    const std::vector<std::string> runningUser = store_.Snapshot();
    Form().SetChecked(List::User, 6, true);
    const testing::PolicyListener listener;
    Click(Control::BitBtn1);
    EXPECT_FALSE(listener.HeardPolicy())
        << "another user's settings were announced to the administrator's session";
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_TRUE(quit_);
    EXPECT_EQ(store_.Snapshot(), runningUser);
    const auto written =
        targets_.defaultProfile.store.GetValue(targets_.defaultProfile.Root() + kExplorer, "NoFind");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->data, DwordData(1));
    EXPECT_FALSE(targets_.defaultProfile.mounted);
    EXPECT_EQ(targets_.defaultProfile.refusedCloses, 0);
}

TEST_F(UserChoice, AFailedOkThenEscLeavesNothingMounted) {
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    Form().SetChecked(List::User, 6, true);
    targets_.pupil.store.DenyAccess(targets_.pupil.Root() + kExplorer);
    Click(Control::BitBtn1);
    ASSERT_EQ(dialogs_.errors.size(), 1u) << "the OK was meant to fail";
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_FALSE(quit_);
    EXPECT_FALSE(targets_.pupil.mounted) << "a failed OK kept the hive mounted";
    EXPECT_EQ(targets_.pupil.refusedCloses, 0);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(quit_);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(dialogs_.errors.size(), 1u);
}

TEST_F(UserChoice, AHiveThatWillNotUnloadIsReportedEachTimeAndTheWindowStaysOnIt) {
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    startTarget_->Open();  // as the command line opens it before the window
    Open();
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(Form().Checked(List::User, 0));
    EXPECT_FALSE(targets_.pupil.mounted);

    // Read again, the hive will not unload: that is said, and the window stays on the pupil's profile,
    // still mounted with a root the next try can use.
    const std::string refused = "Не удалось выгрузить профиль пользователя \"S-1-5-21-7-7-7-1001\".";
    targets_.pupil.failingCloses = 2;
    ChooseUser(1);
    EXPECT_EQ(dialogs_.errors, std::vector<std::string>{refused});
    EXPECT_TRUE(targets_.pupil.mounted);
    EXPECT_TRUE(Form().Checked(List::User, 0));
    // Moving on, the second try fails as well: said again, and the window stays where it was.
    ChooseUser(0);
    EXPECT_EQ(dialogs_.errors, (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(targets_.pupil.owned);
    // Ending: the third try works, and nothing more is said.
    Click(Control::BitBtn2);
    EXPECT_TRUE(quit_);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(dialogs_.errors.size(), 2u);
}

TEST_F(UserChoice, TheSuccessMessageWaitsWithNothingMountedAndTheSessionMayEndMeanwhile) {
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    // The pupil may log on (or the session end) while the message is on the screen: by then OK has
    // written, read back and let go of the hive.
    dialogs_.onMessage = [this] {
        EXPECT_FALSE(targets_.pupil.mounted)
            << "the success message waits for its click with the hive mounted";
        EXPECT_EQ(targets_.pupil.mounts, 2) << "OK did not mount the hive for its writes";
        EXPECT_TRUE(SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
        SendMessageW(Form().Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    };
    Form().SetChecked(List::User, 6, true);
    Click(Control::BitBtn1);
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_TRUE(quit_);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_TRUE(dialogs_.errors.empty());
    const auto written = targets_.pupil.store.GetValue(targets_.pupil.Root() + kExplorer, "NoFind");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->data, DwordData(1));
}

TEST_F(UserChoice, EveryErrorBoxOfOkWaitsWithNothingMounted) {
    // OK's writes refused, then its reload failing (as a target that puts its writes elsewhere can): one
    // guard lets go of the hive before the box, whichever step threw.
    std::vector<bool> mountedAtBox;
    const auto watchBox = [&] { dialogs_.onError = [&] { mountedAtBox.push_back(targets_.pupil.mounted); }; };
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    Form().SetChecked(List::User, 6, true);
    targets_.pupil.failingAccess = true;
    watchBox();
    Click(Control::BitBtn1);
    targets_.pupil.failingAccess = false;
    targets_.pupil.failingCommit = true;
    watchBox();
    Click(Control::BitBtn1);
    ASSERT_EQ(dialogs_.errors.size(), 2u) << "a step meant to fail did not";
    EXPECT_EQ(dialogs_.errors.back(), "Не удалось прочитать записанное.");
    EXPECT_EQ(mountedAtBox, (std::vector<bool>{false, false}));
    EXPECT_EQ(targets_.pupil.mounts, 3) << "OK did not mount the hive each time";
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_FALSE(quit_);
    EXPECT_EQ(targets_.pupil.refusedCloses, 0) << "a key was still open when the hive was let go of";
}

TEST_F(UserChoice, AHiveThatWillNotUnloadHoldsTheSessionEndWithItsReasonUntilItUnloads) {
    std::vector<std::wstring> reasons;
    static std::vector<std::wstring>* given = nullptr;
    static int withdrawn = 0;
    given = &reasons;
    withdrawn = 0;
    shutdownBlock_ = {[](HWND, LPCWSTR reason) -> BOOL {
                          given->emplace_back(reason);
                          return TRUE;
                      },
                      [](HWND) -> BOOL {
                          ++withdrawn;
                          return TRUE;
                      }};
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    const std::string refused = "Не удалось выгрузить профиль пользователя \"S-1-5-21-7-7-7-1001\".";
    // OK, the logoff and the forced end that follows it: three refusals, then the hive unloads.
    targets_.pupil.failingCloses = 3;
    Form().SetChecked(List::User, 6, true);
    Click(Control::BitBtn1);
    EXPECT_EQ(dialogs_.errors, std::vector<std::string>{refused});
    EXPECT_TRUE(dialogs_.messages.empty()) << "success was said of a hive that stays mounted";
    EXPECT_FALSE(quit_);
    EXPECT_TRUE(targets_.pupil.mounted);
    EXPECT_TRUE(reasons.empty()) << "a reason was given outside the end of a session";

    // The logoff is refused, with the reason given to Windows; no box waits inside the message.
    EXPECT_FALSE(SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF))
        << "the logoff was let go on with the hive mounted";
    EXPECT_EQ(dialogs_.errors.size(), 1u) << "a box was shown inside WM_QUERYENDSESSION";
    EXPECT_EQ(reasons, std::vector<std::wstring>{Widen(refused)});
    SendMessageW(Form().Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(quit_) << "a refused logoff ended the program";
    // A forced end goes on whatever the answer: it is not refused, and the reason stays, given once.
    EXPECT_TRUE(
        SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_CRITICAL | ENDSESSION_LOGOFF));
    EXPECT_EQ(reasons.size(), 1u);
    EXPECT_EQ(withdrawn, 0) << "the reason went while the hive stayed mounted";

    // After the answers, the box, once, with the reason still given; then one more try unloads it.
    std::vector<int> withdrawnAtBox;
    dialogs_.onError = [&] { withdrawnAtBox.push_back(withdrawn); };
    Pump();
    EXPECT_EQ(dialogs_.errors, (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(withdrawnAtBox, std::vector<int>{0});
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(withdrawn, 1) << "the reason stayed after the hive unloaded";
    // Nothing mounted: the next end of the session has nothing to say.
    EXPECT_TRUE(SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    Pump();
    EXPECT_EQ(dialogs_.errors.size(), 2u);
    EXPECT_EQ(reasons.size(), 1u);
    given = nullptr;
}

TEST_F(UserChoice, TheTargetsWarningIsShownOnceLoadedWithNothingMounted) {
    const std::string warning = "Профиль пользователя \"pupil\" перемещаемый.";
    targets_.pupil.warning = warning;
    std::vector<bool> mountedAtMessage;
    std::vector<bool> loadedAtMessage;
    const auto watchMessage = [&] {
        dialogs_.onMessage = [&] {
            mountedAtMessage.push_back(targets_.pupil.mounted);
            // The window may not be handed out yet: it is still being built at start.
            loadedAtMessage.push_back(Form1->Checked(List::User, 0));
        };
    };
    watchMessage();
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{warning});
    ChooseUser(0);
    EXPECT_EQ(dialogs_.messages.size(), 1u) << "the running user was warned about the pupil's profile";
    watchMessage();
    ChooseUser(1);
    EXPECT_EQ(dialogs_.messages, (std::vector<std::string>{warning, warning}));
    EXPECT_EQ(mountedAtMessage, (std::vector<bool>{false, false}));
    EXPECT_EQ(loadedAtMessage, (std::vector<bool>{true, true})) << "the warning came before the settings";
}

TEST_F(UserChoice, OkInAnotherUsersSessionLeavesThatSessionAlone) {
    // An administrator's password typed into a pupil's session: the program runs as the administrator
    // and writes the administrator's settings, but the session and its shell are the pupil's.
    ownsSession_ = [] { return false; };
    Open();
    Form().SetChecked(List::User, 6, true);
    const testing::PolicyListener listener;
    Click(Control::BitBtn1);
    EXPECT_FALSE(listener.HeardPolicy()) << "the pupil's shell was told of the administrator's settings";
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"Данные были успешно сохранены"});
    EXPECT_TRUE(quit_);
    const auto written = store_.GetValue(std::string("HKCU") + kExplorer, "NoFind");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->data, DwordData(1));
}

// Over the shoulder: the window in another person's session ends as Cancel does once nobody has typed or
// clicked in it for the set time, here a short one; input to it keeps it open. In the running user's own
// session it stays.
TEST_F(UserChoice, AWindowLeftOpenInAnotherUsersSessionClosesAsCancelDoes) {
    ownsSession_ = [] { return false; };
    idleClose_ = std::chrono::milliseconds(1000);
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    const std::vector<std::string> before = targets_.pupil.store.Snapshot();
    Form().SetChecked(List::User, 6, true);
    // Input every 200 ms for well over the time keeps it open.
    for (int i = 0; i < 12 && !quit_; ++i) {
        PostMessageW(Form().Handle(), WM_KEYUP, VK_SHIFT, 0xC0000001);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!quit_ && std::chrono::steady_clock::now() < until) {
            Pump();
            Sleep(10);
        }
    }
    EXPECT_FALSE(quit_) << "the window closed while it was being used";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!quit_ && std::chrono::steady_clock::now() < deadline) {
        Pump();
        Sleep(20);
    }
    EXPECT_TRUE(quit_) << "the window stayed open without input";
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(targets_.pupil.store.Snapshot(), before) << "the choices were written";
}

TEST_F(UserChoice, TheSessionEndingBetweenLoadAndOkWritesNothing) {
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    const std::vector<std::string> before = targets_.pupil.store.Snapshot();
    Form().SetChecked(List::User, 6, true);
    EXPECT_TRUE(SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, 0));
    SendMessageW(Form().Handle(), WM_ENDSESSION, TRUE, 0);
    Pump();
    EXPECT_TRUE(quit_);
    EXPECT_FALSE(targets_.pupil.mounted);
    EXPECT_EQ(targets_.pupil.store.Snapshot(), before) << "the choices were written as the session ended";
}

// The test runs in its own user's session, on Windows as under Wine: the session's account and the running
// one are told from this computer alone, and they are the same.
TEST(SessionUser, TheTestsOwnSessionIsTheRunningUsers) {
    const std::string session = SessionAccountName();
    ASSERT_FALSE(session.empty());
    EXPECT_EQ(SameAccount(session, RunningAccountName()), std::optional<bool>(true))
        << session << " against " << RunningAccountName();
    EXPECT_TRUE(RunningUserOwnsSession());
}

// A session whose owner cannot be told is no session of the running user's: it gets no session steps.
TEST(SessionUser, AccountsAreOneOnlyWithTheSameDomainAndNameAndUndecidedWithoutEither) {
    EXPECT_EQ(SameAccount("PC\\ivan", "pc\\IVAN"), std::optional<bool>(true));
    EXPECT_EQ(SameAccount("PC\\Ученик", "pc\\УЧЕНИК"), std::optional<bool>(true));
    EXPECT_EQ(SameAccount("PC\\ivan", "CORP\\ivan"), std::optional<bool>(false));
    EXPECT_EQ(SameAccount("PC\\teacher", "PC\\ivan"), std::optional<bool>(false));
    EXPECT_EQ(SameAccount("", "PC\\ivan"), std::nullopt);
    EXPECT_EQ(SameAccount("PC\\ivan", ""), std::nullopt);
    EXPECT_EQ(SameAccount("ivan", "PC\\ivan"), std::nullopt);
}

// The people of one computer, as the profile listing gives them: the administrator the program runs as,
// two pupils and a deleted account whose name does not resolve.
PeopleOnThisComputer Classroom(std::string sessionAccount) {
    const auto profile = [](std::string sid, std::string name, std::string folder) {
        UserProfile p;
        p.sid = std::move(sid);
        p.account = name.empty() ? "" : "HOST\\" + name;
        p.name = std::move(name);
        p.folder = std::move(folder);
        return p;
    };
    return {{profile("S-1-5-21-7-7-7-1001", "pupil", "C:\\Users\\pupil"),
             profile("S-1-5-21-7-7-7-500", "admin", "C:\\Users\\admin"),
             profile("S-1-5-21-7-7-7-1003", "", "C:\\Users\\gone"),
             profile("S-1-5-21-7-7-7-1002", "anna", "C:\\Users\\anna")},
            "S-1-5-21-7-7-7-500",
            "admin",
            std::move(sessionAccount)};
}

struct SessionCase {
    const char* name;
    std::string sessionAccount;
    std::vector<std::string> texts;
    std::vector<std::string> ids;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class PeopleChoicesOrder : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PeopleChoicesOrder, PutsTheSessionsOwnUserFirstOnlyWhenTheProgramRunsAsAnother) {
    const std::vector<TargetChoice> choices =
        PeopleChoices(Classroom(GetParam().sessionAccount),
                      [](const std::string& a, const std::string& b) { return a < b; });
    std::vector<std::string> texts;
    std::vector<std::string> ids;
    for (const TargetChoice& choice : choices) {
        texts.push_back(choice.text);
        ids.push_back(choice.id);
    }
    EXPECT_EQ(texts, GetParam().texts);
    EXPECT_EQ(ids, GetParam().ids);
}

const std::vector<std::string> kOwnSessionTexts{"HOST\\admin", "HOST\\anna", "HOST\\pupil",
                                                "S-1-5-21-7-7-7-1003 (C:\\Users\\gone)"};
const std::vector<std::string> kOwnSessionIds{"", "S-1-5-21-7-7-7-1002", "S-1-5-21-7-7-7-1001",
                                              "S-1-5-21-7-7-7-1003"};
const std::vector<std::string> kPupilsSessionTexts{"HOST\\pupil (пользователь этого сеанса)", "HOST\\admin",
                                                   "HOST\\anna", "S-1-5-21-7-7-7-1003 (C:\\Users\\gone)"};
const std::vector<std::string> kPupilsSessionIds{"S-1-5-21-7-7-7-1001", "", "S-1-5-21-7-7-7-1002",
                                                 "S-1-5-21-7-7-7-1003"};

INSTANTIATE_TEST_SUITE_P(
    Sessions, PeopleChoicesOrder,
    ::testing::Values(SessionCase{"Own", "HOST\\admin", kOwnSessionTexts, kOwnSessionIds},
                      SessionCase{"Unknown", "", kOwnSessionTexts, kOwnSessionIds},
                      // A session user without a profile here has nothing to offer.
                      SessionCase{"WithoutProfile", "HOST\\nobody", kOwnSessionTexts, kOwnSessionIds},
                      // A profile whose name did not come in time is nobody's, even where it would be.
                      SessionCase{"UnnamedProfile", "HOST\\gone", kOwnSessionTexts, kOwnSessionIds},
                      SessionCase{"Pupils", "HOST\\pupil", kPupilsSessionTexts, kPupilsSessionIds},
                      SessionCase{"PupilsInOtherCase", "host\\PUPIL", kPupilsSessionTexts, kPupilsSessionIds},
                      SessionCase{"PupilsWithoutDomain", "pupil", kPupilsSessionTexts, kPupilsSessionIds}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak::test
