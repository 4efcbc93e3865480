// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <new>
#include <utility>

#include "form/field_texts.h"
#include "win32/native_text.h"

namespace kalmira {

namespace {

bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The standard proxy of a control with the form's name, role and description
// in front of it. Only the control itself is answered here; its parts (an
// edit has none, but the proxy may know some) and everything else go to the
// proxy.
class SpokenAccessible final : public IAccessible, public IOleWindow {
public:
    SpokenAccessible(HWND window, IAccessible* proxy, SpokenControl spoken)
        : window(window), proxy(proxy), spoken(std::move(spoken))
    {
    }
    SpokenAccessible(const SpokenAccessible&) = delete;
    SpokenAccessible& operator=(const SpokenAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (id == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

    // IOleWindow: the control's window, as the proxy's own would say.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* handle) override
    {
        if (handle == nullptr) return E_POINTER;
        *handle = window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        return proxy->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return proxy->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override
    {
        return proxy->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override
    {
        return proxy->Invoke(member, id, locale, flags, parameters, result, exception, argumentError);
    }

    // IAccessible: what the form says.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!IsSelf(child)) return proxy->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = SysAllocString(spoken.name.c_str());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!IsSelf(child)) return proxy->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = spoken.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (!IsSelf(child) || spoken.description.empty())
            return proxy->get_accDescription(child, description);
        if (description == nullptr) return E_POINTER;
        *description = SysAllocString(spoken.description.c_str());
        return *description != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // IAccessible: what the proxy says.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return proxy->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        return proxy->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return proxy->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return proxy->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return proxy->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return proxy->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return proxy->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return proxy->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override { return proxy->get_accFocus(focused); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override
    {
        return proxy->get_accSelection(selected);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return proxy->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return proxy->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        return proxy->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return proxy->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override
    {
        return proxy->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return proxy->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return proxy->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return proxy->put_accValue(child, value);
    }

private:
    ~SpokenAccessible() { proxy->Release(); }

    std::atomic<ULONG> references{1};
    HWND window;
    IAccessible* proxy;  // owned
    SpokenControl spoken;
};

constexpr UINT_PTR kSubclassId = 0x4B41;  // "KA"

LRESULT CALLBACK AnswerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* spoken = reinterpret_cast<SpokenControl*>(data);
    switch (message) {
        case WM_GETOBJECT:
            // The control's client object, which screen readers ask for; the
            // window object around it stays the system's.
            if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
                IAccessible* proxy = nullptr;
                if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&proxy))))
                    break;
                auto* answer = new (std::nothrow) SpokenAccessible(window, proxy, *spoken);
                if (answer == nullptr) {
                    proxy->Release();
                    break;
                }
                const LRESULT result =
                    LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(answer));
                static_cast<IAccessible*>(answer)->Release();
                return result;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, AnswerProc, kSubclassId);
            delete spoken;
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

long RoleOf(ControlKind kind)
{
    switch (kind) {
        case ControlKind::GroupBox:
            return ROLE_SYSTEM_GROUPING;
        case ControlKind::Button:
            return ROLE_SYSTEM_PUSHBUTTON;
        case ControlKind::Panel:
        case ControlKind::Label:
            return ROLE_SYSTEM_STATICTEXT;
        case ControlKind::Edit:
            break;
    }
    return ROLE_SYSTEM_TEXT;
}

long RoleOf(CompanionControlKind kind)
{
    switch (kind) {
        case CompanionControlKind::Button:
            return ROLE_SYSTEM_PUSHBUTTON;
        case CompanionControlKind::Choice:
            return ROLE_SYSTEM_RADIOBUTTON;
        case CompanionControlKind::Field:
            return ROLE_SYSTEM_TEXT;
        case CompanionControlKind::Chart:
            return ROLE_SYSTEM_CLIENT;
        case CompanionControlKind::Table:
            return ROLE_SYSTEM_TABLE;
        case CompanionControlKind::List:
            return ROLE_SYSTEM_COMBOBOX;
        case CompanionControlKind::Label:
            break;
    }
    return ROLE_SYSTEM_STATICTEXT;
}

}  // namespace

SpokenControl SpokenControlOf(CompanionControl control, FieldGroup group)
{
    return {WideFromUtf8(AccessibleNameOf(control, group)), RoleOf(FactsOf(control).kind), {}};
}

SpokenControl SpokenControlOf(const Control& control)
{
    SpokenControl spoken{WideFromUtf8(SpokenNameOf(control)), RoleOf(control.kind), {}};
    if (control.field) spoken.description = WideFromUtf8(ToolTipOf(*control.field));
    return spoken;
}

void AnswerScreenReaders(HWND control, SpokenControl spoken)
{
    auto* kept = new SpokenControl(std::move(spoken));
    if (!SetWindowSubclass(control, AnswerProc, kSubclassId, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

}  // namespace kalmira
