// SPDX-License-Identifier: GPL-3.0-or-later
// A form: a named window created from its design, with a Load handler and a lifecycle.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Application.h"
#include "toolkit/Design.h"
#include "toolkit/Element.h"

namespace kelvoran::toolkit {

class Form {
public:
    Form(Application& app, const FormDesign& design);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::string_view name() const { return m_design.name; }
    const FormDesign& design() const { return m_design; }
    // What the form's rules may ask of the program.
    Services& app() const { return m_app; }

    // Creates the elements from the design, binds them, runs the Load handler and then opens
    // the data controls, which make their first row current. The form is not shown yet.
    void load();
    // Makes the form visible, loading it first when it is not loaded.
    void show();
    // Stops the timers, closes the data controls and destroys the elements and the window.
    void unload();

    bool isLoaded() const { return m_loaded; }
    bool isShown() const { return m_shown; }

    // The elements in design order; empty while the form is not loaded.
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }
    Element* find(std::string_view name) const;

    // The element of that name and kind; a missing or wrongly typed name is a fault of the
    // program's design and throws std::logic_error.
    template <class T>
    T& element(std::string_view name) const {
        Element* e = find(name);
        if (e == nullptr)
            throw std::logic_error("form " + std::string(this->name()) + " has no element " + std::string(name));
        T* typed = dynamic_cast<T*>(e);
        if (typed == nullptr)
            throw std::logic_error("element " + std::string(name) + " of form " + std::string(this->name()) +
                                   " is not of the expected kind");
        return *typed;
    }

protected:
    // Binds the freshly created elements to typed members and assigns their handlers.
    virtual void bind() {}
    // The form's Load handler.
    virtual void onLoad() {}

private:
    friend class Element;
    friend class Timer;

    Application& m_app;
    const FormDesign& m_design;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::vector<std::unique_ptr<Element>> m_graveyard;  // the last unload's elements
    bool m_loaded = false;
    bool m_shown = false;
};

}  // namespace kelvoran::toolkit
