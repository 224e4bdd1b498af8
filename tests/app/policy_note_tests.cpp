// The window's note of what the other local policies set: in the description pane and in the item's
// accessible description alike, following the mark, and read only once a note is first needed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "accessible_client.h"
#include "settings/policy_layers.h"
#include "tests/support/policy_bytes.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

constexpr char kComputerPolicy[] = "C:\\Windows\\System32\\GroupPolicy\\User\\Registry.pol";

class PlantedMachine final : public LayerMachine {
public:
    std::map<std::string, testing::Bytes> files;
    int reads = 0;

    std::string SystemFolder() override { return "C:\\Windows\\System32"; }
    bool AppliesLocalPolicies() override { return true; }
    bool HasMultipleLocalPolicies() override { return true; }
    std::vector<std::string> LocalGroupsOf(const std::string&, const std::string&) override {
        return {"S-1-5-32-545"};
    }
    std::vector<AccountPolicy> AccountPolicies() override { return {}; }
    std::optional<testing::Bytes> ReadFile(const std::string& path) override {
        ++reads;
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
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

TEST_F(PolicyNote, NamesTheComputerPolicyUnderTheDescriptionInThePaneAndToScreenReaders) {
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
        "пункт полностью.\r\n\r\nЛокальная политика \"Все пользователи\": включено\r\n";
    const std::string wontStick =
        "Клиент групповой политики при следующем обновлении политики или входе в систему вернёт этому "
        "параметру "
        "состояние из политики \"Все пользователи\" (включено), поэтому изменение здесь не сохранится.";
    Select(Control::User, 9);
    EXPECT_EQ(Text(Control::Memo1), description + wontStick);
    const ComPtr<IAccessible> user = ObjectOf(Get(Control::User));
    ASSERT_TRUE(user);
    EXPECT_EQ(DescriptionOfItem(*user, 10), Text(Control::Memo1));
    const int reads = machine.reads;
    EXPECT_GT(reads, 0);

    // Marked as the policy sets it, the change sticks; the layers are not read again for it.
    DoubleClick(Control::User);
    EXPECT_EQ(Text(Control::Memo1),
              description +
                  "Клиент групповой политики восстанавливает это состояние из политики "
                  "\"Все пользователи\" при каждом обновлении политики и входе в систему.");
    EXPECT_EQ(DescriptionOfItem(*user, 10), Text(Control::Memo1));
    EXPECT_EQ(machine.reads, reads);
    // The space bar flips the mark inside the list; the pane follows it.
    TypeChar(Get(Control::User), L' ');
    EXPECT_EQ(Text(Control::Memo1), description + wontStick);

    // A setting no policy sets has its description alone.
    Select(Control::User, 2);
    EXPECT_EQ(Text(Control::Memo1),
              "Установка этого параметра скрывает все элементы и программы на Рабочем столе Windows.");
    EXPECT_EQ(DescriptionOfItem(*user, 3), Text(Control::Memo1));
}

}  // namespace
}  // namespace regtweak::test
