// Calls a careless or unlucky client makes on a check list's accessible object: a child id of the wrong
// type or past the last item, an out pointer missing, and any call at all once the list is destroyed.
// Each answers its documented error, and every out parameter it was given holds the empty value
// (a null pointer, VT_EMPTY, zero) afterwards, however it was filled before: in-process helpers of
// screen readers read them whatever the result says. Driven in-process with the object the list hands
// out for WM_GETOBJECT.
#include <windows.h>

#include <oleacc.h>
#include <oleidl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accessible_client.h"
#include "window_fixture.h"

namespace regtweak::test {
namespace {

// The out parameters a method can have.
enum class Out { Text, Variant, Number0, Number1, Number2, Number3, Dispatch, TypeInfo, Window, Count, Id };

// Out parameters as a client leaves them before the call: garbage the object must not leave behind.
struct Outs {
    BSTR text = reinterpret_cast<BSTR>(0x5EED);
    VARIANT variant = Garbage();
    long numbers[4] = {0x5EED, 0x5EED, 0x5EED, 0x5EED};
    IDispatch* dispatch = reinterpret_cast<IDispatch*>(0x5EED);
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(0x5EED);
    HWND window = reinterpret_cast<HWND>(0x5EED);
    UINT count = 0x5EED;
    DISPID id = 0x5EED;

    static VARIANT Garbage() {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = 0x5EED;
        return v;
    }
};

// The address of one out parameter, or null where the row leaves it out.
class Pass {
public:
    Pass(Outs& outs, std::optional<Out> missing) : outs_(outs), missing_(missing) {}
    BSTR* Text() { return Of(Out::Text, &outs_.text); }
    VARIANT* Variant() { return Of(Out::Variant, &outs_.variant); }
    long* Number(int i) {
        return Of(static_cast<Out>(static_cast<int>(Out::Number0) + i), &outs_.numbers[i]);
    }
    IDispatch** Dispatch() { return Of(Out::Dispatch, &outs_.dispatch); }
    ITypeInfo** TypeInfo() { return Of(Out::TypeInfo, &outs_.typeInfo); }
    HWND* Window() { return Of(Out::Window, &outs_.window); }
    UINT* Count() { return Of(Out::Count, &outs_.count); }
    DISPID* Id() { return Of(Out::Id, &outs_.id); }

private:
    template <typename T>
    T* Of(Out out, T* address) const {
        return missing_ == out ? nullptr : address;
    }
    Outs& outs_;
    std::optional<Out> missing_;
};

const char* NameOf(Out out) {
    constexpr const char* kNames[] = {"text",
                                      "variant",
                                      "first number",
                                      "second number",
                                      "third number",
                                      "fourth number",
                                      "dispatch",
                                      "type info",
                                      "window",
                                      "count",
                                      "id"};
    return kNames[static_cast<int>(out)];
}

void ExpectEmptied(const Outs& outs, Out out) {
    SCOPED_TRACE(NameOf(out));
    switch (out) {
        case Out::Text:
            EXPECT_EQ(outs.text, nullptr);
            break;
        case Out::Variant:
            EXPECT_EQ(outs.variant.vt, VT_EMPTY);
            break;
        case Out::Number0:
        case Out::Number1:
        case Out::Number2:
        case Out::Number3:
            EXPECT_EQ(outs.numbers[static_cast<int>(out) - static_cast<int>(Out::Number0)], 0);
            break;
        case Out::Dispatch:
            EXPECT_EQ(outs.dispatch, nullptr);
            break;
        case Out::TypeInfo:
            EXPECT_EQ(outs.typeInfo, nullptr);
            break;
        case Out::Window:
            EXPECT_EQ(outs.window, nullptr);
            break;
        case Out::Count:
            EXPECT_EQ(outs.count, 0U);
            break;
        case Out::Id:
            // IDispatch's empty id.
            EXPECT_EQ(outs.id, DISPID_UNKNOWN);
            break;
    }
}

// One method of the object, called for a child with the out parameters Pass gives.
struct Method {
    const char* name;
    // Whether it names a child (and so can be given a bad one).
    bool namesChild;
    // The out parameters it must be given.
    std::vector<Out> outs;
    // Those a client may leave out (IDispatch::Invoke's).
    std::vector<Out> optionalOuts;
    std::function<HRESULT(IAccessible&, VARIANT, Pass)> call;
};

IOleWindow& WindowOf(IAccessible& object) {
    IOleWindow* window = nullptr;
    EXPECT_EQ(object.QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    // The object holds the reference the test keeps; this one is given back at once.
    window->Release();
    return *window;
}

std::vector<Method> Methods() {
    using N = std::vector<Out>;
    return {
        {"get_accParent",
         false,
         N{Out::Dispatch},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.get_accParent(p.Dispatch()); }},
        {"get_accChildCount",
         false,
         N{Out::Number0},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.get_accChildCount(p.Number(0)); }},
        {"get_accChild",
         true,
         N{Out::Dispatch},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accChild(c, p.Dispatch()); }},
        {"get_accName",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accName(c, p.Text()); }},
        {"get_accValue",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accValue(c, p.Text()); }},
        {"get_accDescription",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accDescription(c, p.Text()); }},
        {"get_accRole",
         true,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accRole(c, p.Variant()); }},
        {"get_accState",
         true,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accState(c, p.Variant()); }},
        {"get_accHelp",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accHelp(c, p.Text()); }},
        {"get_accHelpTopic",
         true,
         N{Out::Text, Out::Number0},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accHelpTopic(p.Text(), c, p.Number(0)); }},
        {"get_accKeyboardShortcut",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accKeyboardShortcut(c, p.Text()); }},
        {"get_accFocus",
         false,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.get_accFocus(p.Variant()); }},
        {"get_accSelection",
         false,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.get_accSelection(p.Variant()); }},
        {"get_accDefaultAction",
         true,
         N{Out::Text},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.get_accDefaultAction(c, p.Text()); }},
        {"accSelect",
         true,
         N{},
         {},
         [](IAccessible& o, VARIANT c, Pass) { return o.accSelect(SELFLAG_TAKEFOCUS, c); }},
        {"accLocation",
         true,
         N{Out::Number0, Out::Number1, Out::Number2, Out::Number3},
         {},
         [](IAccessible& o, VARIANT c, Pass p) {
             return o.accLocation(p.Number(0), p.Number(1), p.Number(2), p.Number(3), c);
         }},
        {"accNavigate",
         true,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT c, Pass p) { return o.accNavigate(NAVDIR_NEXT, c, p.Variant()); }},
        {"accHitTest",
         false,
         N{Out::Variant},
         {},
         [](IAccessible& o, VARIANT, Pass p) {
             // A point inside the list's first item.
             long left = 0, top = 0, width = 0, height = 0;
             o.accLocation(&left, &top, &width, &height, Child(1));
             return o.accHitTest(left + 2, top + 2, p.Variant());
         }},
        {"accDoDefaultAction",
         true,
         N{},
         {},
         [](IAccessible& o, VARIANT c, Pass) { return o.accDoDefaultAction(c); }},
        // Not supported, whatever the child: E_NOTIMPL while the list lives.
        {"put_accName",
         false,
         N{},
         {},
         [](IAccessible& o, VARIANT c, Pass) { return o.put_accName(c, nullptr); }},
        {"put_accValue",
         false,
         N{},
         {},
         [](IAccessible& o, VARIANT c, Pass) { return o.put_accValue(c, nullptr); }},
        {"GetTypeInfoCount",
         false,
         N{Out::Count},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.GetTypeInfoCount(p.Count()); }},
        {"GetTypeInfo",
         false,
         N{Out::TypeInfo},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return o.GetTypeInfo(0, 0, p.TypeInfo()); }},
        {"GetIDsOfNames", false, N{}, N{Out::Id},
         [](IAccessible& o, VARIANT, Pass p) {
             wchar_t name[] = L"accName";
             LPOLESTR names[] = {name};
             return o.GetIDsOfNames(IID_NULL, names, 1, 0, p.Id());
         }},
        {"Invoke", false, N{}, N{Out::Variant, Out::Count},
         [](IAccessible& o, VARIANT, Pass p) {
             DISPPARAMS none{};
             return o.Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, p.Variant(), nullptr,
                             p.Count());
         }},
        {"IOleWindow::GetWindow",
         false,
         N{Out::Window},
         {},
         [](IAccessible& o, VARIANT, Pass p) { return WindowOf(o).GetWindow(p.Window()); }},
        {"IOleWindow::ContextSensitiveHelp",
         false,
         N{},
         {},
         [](IAccessible& o, VARIANT, Pass) { return WindowOf(o).ContextSensitiveHelp(FALSE); }},
    };
}

// One bad call: a method, the child it names, the out parameter it leaves out, what it must answer.
struct BadCall {
    std::string name;
    const Method* method;
    VARIANT child;
    std::optional<Out> missing;
    HRESULT expected;
};

VARIANT OfType(VARTYPE type, long value) {
    VARIANT v{};
    v.vt = type;
    v.lVal = value;
    return v;
}

// The table: each method that names a child, with a child of the wrong type and ids past either end
// (E_INVALIDARG); each out parameter left out in turn (E_POINTER); and, after the list is destroyed,
// every method with good arguments (RPC_E_DISCONNECTED).
std::vector<BadCall> BadCalls(const std::vector<Method>& methods, bool listDestroyed) {
    std::vector<BadCall> calls;
    for (const Method& m : methods) {
        const std::string name = m.name;
        if (listDestroyed) {
            calls.push_back(
                {name + " after the list is destroyed", &m, Child(1), std::nullopt, RPC_E_DISCONNECTED});
            continue;
        }
        if (m.namesChild) {
            calls.push_back({name + " of a VT_I2 child", &m, OfType(VT_I2, 1), std::nullopt, E_INVALIDARG});
            calls.push_back(
                {name + " of a VT_BSTR child", &m, OfType(VT_BSTR, 0), std::nullopt, E_INVALIDARG});
            calls.push_back({name + " of child 30 of 29", &m, Child(30), std::nullopt, E_INVALIDARG});
            calls.push_back({name + " of child -7", &m, Child(-7), std::nullopt, E_INVALIDARG});
        }
        for (const Out out : m.outs) {
            calls.push_back({name + " without its " + NameOf(out), &m, Child(1), out, E_POINTER});
        }
    }
    return calls;
}

void MakeBadCalls(IAccessible& object, const std::vector<BadCall>& calls) {
    for (const BadCall& call : calls) {
        SCOPED_TRACE(call.name);
        Outs outs;
        EXPECT_EQ(call.method->call(object, call.child, Pass(outs, call.missing)), call.expected);
        for (const std::vector<Out>* given : {&call.method->outs, &call.method->optionalOuts}) {
            for (const Out out : *given) {
                if (out != call.missing) ExpectEmptied(outs, out);
            }
        }
    }
}

TEST_F(WindowTest, BadCallsAnswerTheirErrorAndLeaveEveryOutParameterEmpty) {
    Open();
    const HWND list = Get(Control::User);
    const ComPtr<IAccessible> user = ObjectOf(list);
    ASSERT_TRUE(user);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 29);
    const std::vector<Method> methods = Methods();
    MakeBadCalls(*user, BadCalls(methods, false));
    // None of them selected, focused or flipped anything.
    EXPECT_EQ(CurrentIndex(Control::User), -1);
    for (int i = 0; i < 29; ++i) EXPECT_FALSE(Form().Checked(List::User, i)) << i;

    // An answer taken before the list goes but claimed only after it gives no object: COM no longer
    // holds one for it.
    const LRESULT unclaimed = AnswerOf(list);
    ASSERT_GT(unclaimed, 0);
    // The window goes, and the list with it, while the client still holds the object.
    form_.reset();
    Pump();
    ASSERT_FALSE(IsWindow(list));
    MakeBadCalls(*user, BadCalls(methods, true));
    HRESULT claimed = S_OK;
    EXPECT_FALSE(ClaimAnswer(unclaimed, &claimed));
    EXPECT_TRUE(FAILED(claimed));
}

}  // namespace
}  // namespace regtweak::test
