// SPDX-License-Identifier: GPL-3.0-or-later
// Form lifecycle: load from the design, show, unload.
#include "toolkit/Form.h"

namespace kelvoran::toolkit {

Form::Form(Application& app, const FormDesign& design) : m_app(app), m_design(design) {}

Form::~Form() {
    if (m_loaded) unload();
}

Element* Form::find(std::string_view name) const {
    for (const auto& e : m_elements)
        if (e->name() == name) return e.get();
    return nullptr;
}

void Form::load() {
    if (m_loaded) return;
    m_elements.clear();
    m_elements.reserve(m_design.elements.size());
    for (const auto& row : m_design.elements) m_elements.push_back(createElement(*this, row));
    m_loaded = true;
    m_app.noteLoaded(*this);
    bind();
    m_app.formLoaded(*this);
    for (const auto& e : m_elements) e->formLoading();
    onLoad();
    // The Load handler may have unloaded the form again.
    for (const auto& e : m_elements)
        if (m_loaded) e->formLoaded();
}

void Form::show() {
    if (!m_loaded) load();
    if (!m_loaded || m_shown) return;
    m_shown = true;
    m_app.formShown(*this);
}

void Form::unload() {
    if (!m_loaded) return;
    for (const auto& e : m_elements) e->formUnloading();
    m_loaded = false;
    m_shown = false;
    m_app.formUnloaded(*this);
    // Elements of this form may still be on the call stack (an OK button unloading its own
    // form): they live until the form unloads again or is destroyed, but raise no more events.
    for (const auto& e : m_elements) e->m_live = false;
    m_graveyard = std::move(m_elements);
    m_elements.clear();
    m_app.noteUnloaded(*this);
}

}  // namespace kelvoran::toolkit
