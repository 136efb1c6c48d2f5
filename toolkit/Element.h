// SPDX-License-Identifier: GPL-3.0-or-later
// The elements of a form: plain objects holding their properties; a backend renders them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/Design.h"

namespace kelvoran::toolkit {

class Form;

enum class Property : std::uint8_t { Caption, Visible, Enabled, Geometry };

class Element {
public:
    Element(Form& form, const ElementDesign& design);
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return m_design.kind; }
    std::string_view name() const { return m_design.name; }
    const ElementDesign& design() const { return m_design; }
    Form& form() const { return m_form; }
    // Whether the element belongs to its form's current load: false once the form has unloaded,
    // even after it has loaded again with new elements.
    bool isLive() const { return m_live; }

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string text);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool enabled() const { return m_enabled; }
    virtual void setEnabled(bool on);

    // Place and size in twips.
    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void move(int left, int top, int width, int height);

    // The element's part in its form's lifecycle: when the form has loaded, before its Load
    // handler runs; after the Load handler has returned; and as the form unloads.
    virtual void formLoading() {}
    virtual void formLoaded() {}
    virtual void formUnloading() {}

protected:
    void changed(Property what);

private:
    friend class Form;

    Form& m_form;
    const ElementDesign& m_design;
    bool m_live = true;
    std::string m_caption;
    bool m_visible;
    bool m_enabled;
    int m_left;
    int m_top;
    int m_width;
    int m_height;
};

class Label final : public Element {
public:
    using Element::Element;
    // The field of the data control this label shows; empty when unbound.
    std::string_view field() const { return design().field; }
};

class Button final : public Element {
public:
    using Element::Element;
    std::function<void()> onClick;
    // Raises Click when the button is live, visible and enabled; returns whether it did.
    bool click();
};

class Shape final : public Element {
public:
    using Element::Element;
};

class Line final : public Element {
public:
    using Element::Element;
};

class Frame final : public Element {
public:
    using Element::Element;
};

class Timer final : public Element {
public:
    Timer(Form& form, const ElementDesign& design);
    ~Timer() override;
    int interval() const { return m_interval; }
    // Enabling a disabled timer starts a fresh interval; disabling stops it.
    void setEnabled(bool on) override;
    // Enabled by design, it starts with the form; it stops as the form unloads.
    void formLoading() override;
    void formUnloading() override;
    std::function<void()> onTimer;
    // Called by the backend when an interval has elapsed.
    void tick();

private:
    int m_interval;
};

// A new element of the kind `design` names, on `form`.
std::unique_ptr<Element> createElement(Form& form, const ElementDesign& design);

}  // namespace kelvoran::toolkit
