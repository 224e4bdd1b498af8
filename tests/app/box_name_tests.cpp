// The value boxes' accessible names: given through the system's annotation service when a screen reader
// first asks the window or any of its controls for an object, never before, and a failure to give them
// kept where the tests can see it, since the window works on without them.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/access/box_names.h"
#include "app/win32/com_ptr.h"
#include "app/win32/system_library.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

using Names = std::vector<std::pair<HWND, std::string>>;

// What the annotation service was asked, and the box it refuses to name, if any.
struct ServiceLog {
    int services = 0;
    Names names;
    std::vector<HWND> cleared;
    HWND refused = nullptr;
};

class RecordedNames final : public NameAnnotation {
public:
    explicit RecordedNames(ServiceLog& log) : log_(log) {}
    HRESULT Name(HWND box, std::string_view name) override {
        if (box == log_.refused) return E_ACCESSDENIED;
        log_.names.emplace_back(box, name);
        return S_OK;
    }
    HRESULT Clear(HWND box) override {
        log_.cleared.push_back(box);
        return S_OK;
    }

private:
    ServiceLog& log_;
};

BoxNames::Factory RecordingService(ServiceLog& log) {
    return [&log] {
        ++log.services;
        return std::make_unique<RecordedNames>(log);
    };
}

Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

class BoxNameTest : public WindowTest {
protected:
    // Typed out by hand, not taken from the program's table.
    Names ExpectedNames() const {
        return Sorted({{Get(Control::Memo1), "Описание параметра"},
                       {Get(Control::Edit1), "Буквы скрываемых дисков"},
                       {Get(Control::Edit3), "Задержка вывода меню, мс"},
                       {Get(Control::Edit2), "Время ожидания служб, мс"},
                       {Get(Control::ListBox1), "Разрешённые программы"}});
    }
};

TEST_F(BoxNameTest, TheBoxesWithoutALabelAreNamedWhenAScreenReaderFirstAsks) {
    Open();
    ServiceLog log;
    {
        BoxNames boxNames(RecordingService(log));
        // Nothing happens before the first request: a start without a screen reader does no work.
        boxNames.ChildCreated(Get(Control::Edit1));
        EXPECT_EQ(log.services, 0);
        boxNames.ObjectRequested(Form().Handle());
        boxNames.ObjectRequested(Form().Handle());
        EXPECT_EQ(log.services, 1);
        EXPECT_EQ(Sorted(log.names), ExpectedNames());
        EXPECT_EQ(boxNames.Failure(), "");

        // A box the window creates later is named as it is created; other controls are not.
        log.names.clear();
        const HWND late =
            CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, Form().Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOf(Control::Edit3))),
                            GetModuleHandleW(nullptr), nullptr);
        boxNames.ChildCreated(late);
        boxNames.ChildCreated(Get(Control::BitBtn1));
        EXPECT_EQ(log.names, (Names{{late, "Задержка вывода меню, мс"}}));
        DestroyWindow(late);
    }
    // The names are taken off the boxes that still exist.
    std::sort(log.cleared.begin(), log.cleared.end());
    std::vector<HWND> boxes{Get(Control::Memo1), Get(Control::Edit1), Get(Control::Edit2),
                            Get(Control::Edit3), Get(Control::ListBox1)};
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(log.cleared, boxes);
}

TEST_F(BoxNameTest, AFailureIsKeptAndTheOtherBoxesAreNamedAllTheSame) {
    Open();
    {
        // The service cannot be had.
        BoxNames boxNames([]() -> std::unique_ptr<NameAnnotation> {
            throw std::runtime_error("Класс не зарегистрирован");
        });
        boxNames.ObjectRequested(Form().Handle());
        EXPECT_EQ(boxNames.Failure(), "Класс не зарегистрирован");
    }
    // The service refuses one box: which box, and the system's reason, are kept.
    ServiceLog log;
    log.refused = Get(Control::ListBox1);
    {
        BoxNames boxNames(RecordingService(log));
        boxNames.ObjectRequested(Form().Handle());
        constexpr const char* kWhich = "Разрешённые программы: ";
        EXPECT_EQ(boxNames.Failure().rfind(kWhich, 0), 0U) << boxNames.Failure();
        EXPECT_GT(boxNames.Failure().size(), std::strlen(kWhich)) << "no reason given";
        EXPECT_EQ(Sorted(log.names), Sorted({{Get(Control::Memo1), "Описание параметра"},
                                             {Get(Control::Edit1), "Буквы скрываемых дисков"},
                                             {Get(Control::Edit3), "Задержка вывода меню, мс"},
                                             {Get(Control::Edit2), "Время ожидания служб, мс"}}));
    }
    // A name never given is never taken off.
    EXPECT_EQ(std::count(log.cleared.begin(), log.cleared.end(), Get(Control::ListBox1)), 0);
    EXPECT_EQ(log.cleared.size(), 4U);
}

// The control a screen reader asks first: each row reaches the window through another window procedure.
struct FirstRequest {
    const char* name;
    Control control;
    bool window;  // the window itself rather than the control
};

class FirstRequestTest : public BoxNameTest, public ::testing::WithParamInterface<FirstRequest> {};

TEST_P(FirstRequestTest, NamesTheBoxesWhicheverControlTheReaderAsksFirst) {
    ServiceLog log;
    nameAnnotation_ = RecordingService(log);
    Open();
    EXPECT_EQ(log.services, 0);
    const HWND asked = GetParam().window ? Form().Handle() : Get(GetParam().control);
    SendMessageW(asked, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    Pump();
    EXPECT_EQ(log.services, 1);
    EXPECT_EQ(Sorted(log.names), ExpectedNames());
    EXPECT_EQ(Form().BoxNameFailure(), "");
}

INSTANTIATE_TEST_SUITE_P(Controls, FirstRequestTest,
                         ::testing::Values(FirstRequest{"PerUserList", Control::User, false},
                                           FirstRequest{"ProgramList", Control::ListBox1, false},
                                           FirstRequest{"DescriptionPane", Control::Memo1, false},
                                           FirstRequest{"AllUsersFrame", Control::GroupBox2, false},
                                           FirstRequest{"CancelButton", Control::BitBtn2, false},
                                           FirstRequest{"MenuDelayBox", Control::Edit3, false},
                                           FirstRequest{"Window", Control::GroupBox1, true}),
                         [](const ::testing::TestParamInfo<FirstRequest>& info) {
                             return std::string(info.param.name);
                         });

// The name the system's own object for a box gives, as a client in this process reads it.
std::string SystemNameOf(HWND box) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibilityLibrary().Get<decltype(AccessibleObjectFromWindow)>("AccessibleObjectFromWindow")(
            box, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object)))) {
        return "<no object>";
    }
    const ComPtr<IAccessible> owned(object);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (owned->get_accName(self, &name) != S_OK || name == nullptr) return "<no name>";
    std::string text = Narrow(std::wstring(name));
    OleAutomationLibrary().Get<decltype(SysFreeString)>("SysFreeString")(name);
    return text;
}

// The real service: on Windows it names the boxes; Wine's answers E_NOTIMPL, and the window must then
// say so. Either way, a name missing without a failure kept, or a failure kept for names given, fails.
TEST_F(BoxNameTest, TheSystemsServiceNamesTheBoxesOrTheWindowKeepsWhyNot) {
    Open();
    SendMessageW(Get(Control::User), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    Pump();
    Names given;
    for (const auto& [box, name] : ExpectedNames()) {
        if (SystemNameOf(box) == name) given.emplace_back(box, name);
    }
    const bool allNamed = given.size() == ExpectedNames().size();
    EXPECT_TRUE(allNamed || given.empty()) << given.size() << " of the boxes named";
    EXPECT_EQ(Form().BoxNameFailure().empty(), allNamed) << Form().BoxNameFailure();
}

}  // namespace
}  // namespace regtweak::test
