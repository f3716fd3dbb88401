// The widget for each template control class, and reading and writing a
// control's text the same way whatever its class.
#pragma once

#include <QRect>
#include <QWidget>
#include <string>

#include "platform/ui/dialog_template.h"

namespace platform::ui {

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent, const QRect& pixels);

void SetControlText(QWidget* widget, const std::string& text);
std::string ControlText(const QWidget* widget);

}  // namespace platform::ui
