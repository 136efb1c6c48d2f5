// Form lifecycle: load from the design, show, unload.
#include "toolkit/Form.h"

#include "toolkit/DataControl.h"

namespace kelvoran::toolkit {

namespace {

std::unique_ptr<Element> create(Form& form, const ElementDesign& design) {
    switch (design.kind) {
        case Kind::Label:
            return std::make_unique<Label>(form, design);
        case Kind::Button:
            return std::make_unique<Button>(form, design);
        case Kind::Shape:
            return std::make_unique<Shape>(form, design);
        case Kind::Line:
            return std::make_unique<Line>(form, design);
        case Kind::Frame:
            return std::make_unique<Frame>(form, design);
        case Kind::Timer:
            return std::make_unique<Timer>(form, design);
        case Kind::Data:
            return std::make_unique<DataControl>(form, design);
    }
    throw std::logic_error("unknown element kind in the design of form " + std::string(form.name()));
}

}  // namespace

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
    for (const auto& row : m_design.elements) m_elements.push_back(create(*this, row));
    m_loaded = true;
    m_app.noteLoaded(*this);
    bind();
    m_app.formLoaded(*this);
    // Timers enabled by design start with the form.
    for (const auto& e : m_elements)
        if (e->kind() == Kind::Timer && e->enabled()) m_app.timerStarted(static_cast<Timer&>(*e));
    onLoad();
    // The data controls open after the Load handler has returned.
    for (const auto& e : m_elements)
        if (m_loaded && e->kind() == Kind::Data) static_cast<DataControl&>(*e).open();
}

void Form::show() {
    if (!m_loaded) load();
    if (!m_loaded || m_shown) return;
    m_shown = true;
    m_app.formShown(*this);
}

void Form::unload() {
    if (!m_loaded) return;
    for (const auto& e : m_elements) {
        if (e->kind() == Kind::Timer) e->setEnabled(false);
        if (e->kind() == Kind::Data) static_cast<DataControl&>(*e).close();
    }
    m_loaded = false;
    m_shown = false;
    m_app.formUnloaded(*this);
    // Elements of this form may still be on the call stack (an OK button unloading its own
    // form): they live until the form loads again or is destroyed, but raise no more events.
    m_graveyard = std::move(m_elements);
    m_elements.clear();
    m_app.noteUnloaded(*this);
}

}  // namespace kelvoran::toolkit
