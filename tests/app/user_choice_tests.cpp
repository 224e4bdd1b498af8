// The window on another user: started on one, switched from the system menu, OK writing into that
// user's root, and the root let go when the window moves on or the program ends.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/choose_user_command.h"
#include "app/export_commands.h"
#include "platform/errors.h"
#include "tests/support/policy_listener.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

constexpr char kExplorer[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kPupilSid[] = "S-1-5-21-7-7-7-1001";
constexpr char kGoneSid[] = "S-1-5-21-7-7-7-1002";

// One user's registry: a store whose per-user root is that user's key below HKU.
struct FakeUser {
    explicit FakeUser(std::string sid) : sid(std::move(sid)), store("HKU\\" + this->sid) {}
    std::string Root() const { return "HKU\\" + sid; }

    std::string sid;
    MemoryStore store;
    int releases = 0;
    int failingReleases = 0;  // how many releases fail before one succeeds
    bool open = false;
};

class FakeTarget final : public OpenTarget {
public:
    FakeTarget(FakeUser& user, std::string caption) : user_(user), caption_(std::move(caption)) {
        user_.open = true;
    }
    ~FakeTarget() override { user_.open = false; }
    RegistryStore& Store() override { return user_.store; }
    std::string Caption() const override { return caption_; }
    std::string Id() const override { return user_.sid; }
    std::string Release() noexcept override {
        ++user_.releases;
        if (user_.failingReleases > 0) {
            --user_.failingReleases;
            return "Не удалось выгрузить профиль пользователя \"" + user_.sid + "\".";
        }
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
                {"Профиль по умолчанию (новые пользователи)", kDefaultProfileId}};
    }
    std::unique_ptr<OpenTarget> Open(const TargetChoice& choice) override {
        if (choice.id == kRunningUserId) return nullptr;
        if (choice.id == kGoneSid)
            throw EUserTargetError("Не найден файл профиля пользователя \"S-1-5-21-7-7-7-1002\"");
        if (choice.id == kDefaultProfileId)
            return std::make_unique<FakeTarget>(defaultProfile,
                                                "Для профиля по умолчанию (новые пользователи)");
        return std::make_unique<FakeTarget>(pupil, "Для пользователя \"pupil\"");
    }

    FakeUser pupil{kPupilSid};
    FakeUser defaultProfile{kDefaultProfileId};
};

class NoExports final : public ExportDialogs {
public:
    std::optional<std::string> ChooseRegFile(HWND) override { return std::nullopt; }
    std::optional<std::string> ChoosePolicyFolder(HWND) override { return std::nullopt; }
};

class UserChoice : public WindowTest {
protected:
    void SetUp() override {
        userTargets_ = &targets_;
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
    NoExports exports_;
};

// Each window costs seconds under Wine to close: related cases share one.
TEST_F(UserChoice, ChoosingAnotherUserFromTheSystemMenuShowsOnlyThatUsersSettings) {
    exportDialogs_ = &exports_;
    Open();
    const HMENU menu = GetSystemMenu(Form().Handle(), FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 4);
    EXPECT_EQ(GetMenuState(menu, count - 4, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(menu, count - 3), kChooseUserCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 2), kExportRegCommand);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), kExportPolicyCommand);
    wchar_t text[64] = {};
    GetMenuStringW(menu, kChooseUserCommand, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(Narrow(text), "Выбрать пользователя...");

    ASSERT_EQ(Caption(), "Для пользователя \"tester\"");
    ASSERT_TRUE(Form().Checked(List::User, 9));
    ChooseUser(1);
    ASSERT_EQ(dialogs_.userLists.size(), 1u);
    EXPECT_EQ(dialogs_.userLists[0], (std::vector<std::string>{"HOST\\tester", "HOST\\pupil",
                                                               "S-1-5-21-7-7-7-1002 (C:\\Users\\gone)",
                                                               "Профиль по умолчанию (новые пользователи)"}));
    EXPECT_EQ(dialogs_.userListCurrent[0], 0u);
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(Form().Checked(List::User, 0));
    EXPECT_FALSE(Form().Checked(List::User, 9)) << "the running user's mark stayed";
    EXPECT_EQ(Text(Control::Edit1), "CD");

    // The list marks where the window is now, and the running user is chosen back.
    ChooseUser(0);
    EXPECT_EQ(dialogs_.userListCurrent[1], 1u);
    EXPECT_EQ(Caption(), "Для пользователя \"tester\"");
    EXPECT_TRUE(Form().Checked(List::User, 9));
    EXPECT_FALSE(Form().Checked(List::User, 0));
    EXPECT_EQ(Text(Control::Edit1), "");
    EXPECT_EQ(targets_.pupil.releases, 1);
    EXPECT_FALSE(targets_.pupil.open);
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
    EXPECT_FALSE(targets_.pupil.open);

    dialogs_.yesToQuestions = true;
    ChooseUser(1);
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_FALSE(Form().Checked(List::User, 2));
    // Cancelling the choice asks nothing and changes nothing.
    ChooseUser(std::nullopt);
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");

    // A user that cannot be opened leaves the window where it was.
    ChooseUser(2);
    EXPECT_EQ(dialogs_.errors,
              std::vector<std::string>{"Не найден файл профиля пользователя \"S-1-5-21-7-7-7-1002\""});
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(targets_.pupil.open);
    EXPECT_EQ(targets_.pupil.releases, 0);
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
    EXPECT_TRUE(quit_);
    EXPECT_EQ(store_.Snapshot(), runningUser);
    const auto written =
        targets_.defaultProfile.store.GetValue(targets_.defaultProfile.Root() + kExplorer, "NoFind");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->data, DwordData(1));
    EXPECT_EQ(targets_.defaultProfile.releases, 1);
    EXPECT_FALSE(targets_.defaultProfile.open);
}

TEST_F(UserChoice, AHiveThatWillNotUnloadIsTriedOnceMoreAndReported) {
    startTarget_ = targets_.Open(targets_.Choices()[1]);
    Open();
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_TRUE(Form().Checked(List::User, 0));

    // Switching: the second try fails too, and the window stays on the pupil.
    targets_.pupil.failingReleases = 2;
    ChooseUser(0);
    EXPECT_EQ(targets_.pupil.releases, 2);
    EXPECT_EQ(Caption(), "Для пользователя \"pupil\"");
    EXPECT_EQ(dialogs_.errors,
              std::vector<std::string>{"Не удалось выгрузить профиль пользователя \"S-1-5-21-7-7-7-1001\"."});

    // Ending: the first try fails, the second one succeeds.
    targets_.pupil.failingReleases = 1;
    Click(Control::BitBtn2);
    EXPECT_TRUE(quit_);
    EXPECT_EQ(targets_.pupil.releases, 4);
    EXPECT_FALSE(targets_.pupil.open);
    EXPECT_EQ(dialogs_.errors.size(), 1u);
}

}  // namespace
}  // namespace regtweak::test
