// The program's names: the private namespace made as Windows makes it (through fakes of its calls, which
// Wine 8 does not have), and what a name says about who holds it, with real objects under Wine's
// fallback names: a copy, a left-over or foreign mutex nobody holds, an object of another type, a mutex
// the program may not open, a held mutex no copy made, and the old global name.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/profiles/mount_owner.h"
#include "platform/profiles/owned_name.h"
#include "platform/profiles/program_namespace.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

// What the fake namespace calls were given, and how they answer.
struct FakeSystem {
    bool boundaryMade = true;
    DWORD boundaryError = 0;        // set when it is not made; Wine's stub sets none
    DWORD createError = 0;          // 0: made
    std::vector<DWORD> openErrors;  // one per call to open; 0: opened
    std::wstring boundaryName;
    std::wstring boundarySid;
    std::wstring namespaceSecurity;
    std::wstring alias;
    int creates = 0;
    int opens = 0;
    int boundariesDeleted = 0;
};
FakeSystem fake;
char boundaryObject;
char namespaceObject;

HANDLE WINAPI FakeCreateBoundary(LPCWSTR name, ULONG) {
    fake.boundaryName = name;
    if (!fake.boundaryMade) SetLastError(fake.boundaryError);
    return fake.boundaryMade ? &boundaryObject : nullptr;
}
BOOL WINAPI FakeAddSid(HANDLE* boundary, PSID sid) {
    EXPECT_EQ(*boundary, &boundaryObject);
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(sid, &text)) {
        fake.boundarySid = text;
        LocalFree(text);
    }
    return TRUE;
}
VOID WINAPI FakeDeleteBoundary(HANDLE boundary) {
    EXPECT_EQ(boundary, &boundaryObject);
    ++fake.boundariesDeleted;
}
HANDLE WINAPI FakeCreateNamespace(LPSECURITY_ATTRIBUTES attributes, LPVOID, LPCWSTR alias) {
    ++fake.creates;
    fake.alias = alias;
    LPWSTR text = nullptr;
    if (attributes &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            attributes->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        fake.namespaceSecurity = text;
        LocalFree(text);
    }
    // The first create after an open that found nothing succeeds: the namespace was gone.
    const DWORD error = fake.opens > 0 ? 0 : fake.createError;
    SetLastError(error);
    return error == 0 ? &namespaceObject : nullptr;
}
HANDLE WINAPI FakeOpenNamespace(LPVOID, LPCWSTR) {
    const DWORD error = fake.openErrors.at(static_cast<std::size_t>(fake.opens++));
    SetLastError(error);
    return error == 0 ? &namespaceObject : nullptr;
}
constexpr NamespaceCalls kFakeCalls{&FakeCreateBoundary, &FakeAddSid, &FakeDeleteBoundary,
                                    &FakeCreateNamespace, &FakeOpenNamespace};

class ProgramNamespaceAsWindowsMakesIt : public ::testing::Test {
protected:
    void SetUp() override { fake = FakeSystem{}; }
};

TEST_F(ProgramNamespaceAsWindowsMakesIt, OnlyAdministratorsAreInsideAndMayOpenIt) {
    const ProgramNamespace names = ProgramNamespace::Open(kFakeCalls);
    EXPECT_TRUE(names.IsPrivate());
    EXPECT_EQ(fake.boundarySid, L"S-1-5-32-544");
    EXPECT_EQ(fake.namespaceSecurity, L"D:P(A;;GA;;;SY)(A;;GA;;;BA)");
    EXPECT_EQ(fake.alias, L"RegTweak");
    EXPECT_EQ(fake.opens, 0);
    EXPECT_EQ(fake.boundariesDeleted, 1);
    EXPECT_EQ(names.ObjectName(L"RegTweak_Default"), L"RegTweak\\RegTweak_Default");
}

TEST_F(ProgramNamespaceAsWindowsMakesIt, AnotherCopysNamespaceIsOpenedAndOneGoneMeanwhileMadeAgain) {
    fake.createError = ERROR_ALREADY_EXISTS;
    fake.openErrors = {0};
    EXPECT_TRUE(ProgramNamespace::Open(kFakeCalls).IsPrivate());
    EXPECT_EQ(fake.creates, 1);
    EXPECT_EQ(fake.opens, 1);

    fake = FakeSystem{};
    fake.createError = ERROR_ALREADY_EXISTS;
    fake.openErrors = {ERROR_PATH_NOT_FOUND};
    EXPECT_TRUE(ProgramNamespace::Open(kFakeCalls).IsPrivate());
    EXPECT_EQ(fake.creates, 2);
}

TEST_F(ProgramNamespaceAsWindowsMakesIt, ANamespaceThatCannotBeMadeOrOpenedIsAnError) {
    fake.createError = ERROR_ACCESS_DENIED;
    EXPECT_THROW(ProgramNamespace::Open(kFakeCalls), ESystemError);
    fake = FakeSystem{};
    fake.createError = ERROR_ALREADY_EXISTS;
    fake.openErrors = {ERROR_ACCESS_DENIED};
    EXPECT_THROW(ProgramNamespace::Open(kFakeCalls), ESystemError);
    EXPECT_EQ(fake.boundariesDeleted, 1);
    // Windows without memory for the boundary says so: that is no reason to fall back to global names.
    fake = FakeSystem{};
    fake.boundaryMade = false;
    fake.boundaryError = ERROR_NOT_ENOUGH_MEMORY;
    EXPECT_THROW(ProgramNamespace::Open(kFakeCalls), ESystemError);
    EXPECT_EQ(fake.creates, 0);
}

// Wine 8's CreateBoundaryDescriptorW answers nothing: no other namespace call may follow (they end the
// process there), and the names fall back to the global namespace.
TEST_F(ProgramNamespaceAsWindowsMakesIt, WithoutBoundaryDescriptorsTheNamesAreGlobal) {
    fake.boundaryMade = false;
    const ProgramNamespace names = ProgramNamespace::Open(kFakeCalls);
    EXPECT_FALSE(names.IsPrivate());
    EXPECT_EQ(fake.creates, 0);
    EXPECT_EQ(fake.boundariesDeleted, 0);
    EXPECT_EQ(names.ObjectName(L"RegTweak_Default"), L"Global\\RegTweak.RegTweak_Default");
}

// The real objects, in the namespace this process has (Wine's fallback here).
class NamesHeld : public ::testing::Test {
protected:
    std::wstring Name() const {
        return L"NamesTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
    }
    std::wstring FullName() const { return ProgramNames().ObjectName(Name()); }
};

// Runs f on a thread of its own, as another copy would, and answers what it answered.
template <typename F>
auto OnAnotherThread(F f) {
    decltype(f()) result;
    std::thread([&] { result = f(); }).join();
    return result;
}

std::string RefusalOf(const std::wstring& name) {
    try {
        OwnedName::Take(ProgramNames(), name);
    } catch (const EUserTargetError& e) {
        return e.what();
    }
    return "";
}

TEST_F(NamesHeld, ACopyHoldingTheNameKeepsOthersOutUntilItLetsGo) {
    std::optional<OwnedName> held = OwnedName::Take(ProgramNames(), Name());
    ASSERT_TRUE(held);
    // Neither this copy again nor another one gets it.
    EXPECT_FALSE(OwnedName::Take(ProgramNames(), Name()));
    EXPECT_FALSE(OnAnotherThread([&] { return OwnedName::Take(ProgramNames(), Name()).has_value(); }));
    held.reset();
    EXPECT_TRUE(OnAnotherThread([&] { return OwnedName::Take(ProgramNames(), Name()).has_value(); }));
}

TEST_F(NamesHeld, AMutexNobodyHoldsIsTakenWhoeverMadeIt) {
    // Made with default security, as another program would, and kept open but not held.
    const UniqueKernelHandle foreign(CreateMutexW(nullptr, FALSE, FullName().c_str()));
    ASSERT_TRUE(foreign);
    std::optional<OwnedName> taken = OwnedName::Take(ProgramNames(), Name());
    ASSERT_TRUE(taken);
    // Once a copy holds it, the next copy is told it is a copy's.
    EXPECT_EQ(OnAnotherThread([&] {
                  try {
                      return std::string(OwnedName::Take(ProgramNames(), Name()) ? "taken" : "a copy's");
                  } catch (const EUserTargetError& e) {
                      return std::string(e.what());
                  }
              }),
              "a copy's");
}

TEST_F(NamesHeld, SomethingThatIsNotACopyIsSaidToBeSo) {
    // An event under the name.
    {
        const UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, FullName().c_str()));
        ASSERT_TRUE(event);
        const std::string text = RefusalOf(Name());
        EXPECT_NE(text.find("объектом другого типа"), std::string::npos) << text;
        EXPECT_EQ(text.find("другой копии"), std::string::npos) << text;
    }
    // A mutex held by something that made it without the copies' mark.
    {
        HANDLE made = nullptr;
        std::thread holder;
        HANDLE madeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        holder = std::thread([&] {
            made = CreateMutexW(nullptr, TRUE, FullName().c_str());
            SetEvent(madeEvent);
            WaitForSingleObject(releaseEvent, INFINITE);
            ReleaseMutex(made);
            CloseHandle(made);
        });
        WaitForSingleObject(madeEvent, INFINITE);
        const std::string text = RefusalOf(Name());
        SetEvent(releaseEvent);
        holder.join();
        CloseHandle(madeEvent);
        CloseHandle(releaseEvent);
        EXPECT_NE(text.find("не является копией этой программы"), std::string::npos) << text;
    }
    // A mutex whose maker lets nobody open it.
    {
        SECURITY_ATTRIBUTES closed{sizeof closed, nullptr, FALSE};
        PSECURITY_DESCRIPTOR nobody = nullptr;
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", SDDL_REVISION_1, &nobody, nullptr));
        const UniqueLocal ownedDescriptor(nobody);
        closed.lpSecurityDescriptor = nobody;
        const UniqueKernelHandle mutex(CreateMutexW(&closed, FALSE, FullName().c_str()));
        ASSERT_TRUE(mutex);
        const std::string text = RefusalOf(Name());
        EXPECT_NE(text.find("доступ к нему запрещён"), std::string::npos) << text;
    }
}

// Any user could make a mutex of the name copies used before they had a namespace of their own.
TEST(ProfileNames, TheOldGlobalNameStopsNobody) {
    const std::wstring profile = L"S-1-5-21-7-7-7-" + std::to_wstring(GetCurrentProcessId());
    const UniqueKernelHandle old(CreateMutexW(nullptr, TRUE, (L"Global\\" + MountNameOf(profile)).c_str()));
    ASSERT_TRUE(old);
    EXPECT_TRUE(ProfileOwnership::Take(MountNameOf(profile)));
}

}  // namespace
}  // namespace regtweak
