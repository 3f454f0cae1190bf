/*
 * Turns an XML element into a widget of the matching class, or null if any step fails. A
 * unique_ptr holds the widget until it is accepted, so a half-read one is destroyed on every early
 * return. Ownership passes to the caller only at the end.
 */
#include "framework/gui/CWidgetFactory.h"

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckBoxWidget.h"
#include "framework/gui/CEditBoxWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSelectionListWidget.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/gui/CWidgetWnd.h"

#include <cstring>
#include <memory>
#include <tinyxml.h>

namespace {
// Must agree with the chain in CreateWidget: a name found only here passes IsWidgetElement but
// yields no widget, which makes a window file fail to load.
const char* const kKinds[] = {"button", "edit", "list", "label", "image", "slider", "checkbox"};

// ReadAttributes is not virtual, so it has to be called on the concrete type T to read more than
// the common attributes.
template <class T> std::unique_ptr<CWidget> Make(const TiXmlElement* e) {
    auto w = std::make_unique<T>();
    if (!w->ReadAttributes(e)) return nullptr;
    return w;
}

std::unique_ptr<CWidget> MakeButton(const TiXmlElement* e) {
    auto w = std::make_unique<CButtonWidget>();
    // Reads the common attributes only; the three pictures are handled below, and all are
    // required.
    if (!w->CWidget::ReadAttributes(e)) return nullptr;
    const char* n = e->Attribute("normal");
    const char* l = e->Attribute("light");
    const char* p = e->Attribute("press");
    if (!n || !l || !p || !w->SetPictures(n, l, p)) return nullptr;
    return w;
}
}  // namespace

bool IsWidgetElement(const TiXmlElement* e) {
    if (!e || !e->Value()) return false;
    for (const char* k : kKinds)
        if (!strcmp(e->Value(), k)) return true;
    return false;
}

CWidget* CreateWidget(const TiXmlElement* e, CWidgetWnd* window) {
    if (!IsWidgetElement(e)) return nullptr;
    const std::string kind = e->Value();
    std::unique_ptr<CWidget> w;
    if (kind == "button") w = MakeButton(e);
    else if (kind == "edit") w = Make<CEditBoxWidget>(e);
    else if (kind == "list") w = Make<CSelectionListWidget>(e);
    else if (kind == "label") w = Make<CLabelWidget>(e);
    else if (kind == "image") w = Make<CImageWidget>(e);
    else if (kind == "slider") w = Make<CSliderWidget>(e);
    else if (kind == "checkbox") w = Make<CCheckBoxWidget>(e);
    if (!w) return nullptr;
    // Ids are unique within a window; only decoration images may share one.
    if (kind != "image" && window && window->FindWidget(w->id)) return nullptr;
    // Set only on acceptance, so a refused widget has no window for its destructor to call.
    w->owner = window;
    return w.release();
}
