// SPDX-License-Identifier: GPL-3.0-or-later
// The one table from an element's kind to its class.
#include <stdexcept>

#include "toolkit/DataControl.h"
#include "toolkit/Element.h"
#include "toolkit/Form.h"

namespace kelvoran::toolkit {

std::unique_ptr<Element> createElement(Form& form, const ElementDesign& design) {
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

}  // namespace kelvoran::toolkit
