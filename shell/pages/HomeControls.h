#pragma once
// The controls the Home page is made of: a feature's title text, its picture button, the logo
// picture and a plain colour box.

#include <string>

#include "shell/features/GuiControl.h"

namespace kez {

// A line of text in its own font and colour on a white ground.
class TitleText : public GuiControl {
public:
    TitleText(const RECT& rect, int controlId, const std::string& text, const LOGFONTA& font,
              COLORREF color);
    const std::string& text() const { return text_; }
    // Moves the control by an offset (content coordinates).
    void offset(int dx, int dy);

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string text_;
    COLORREF color_;
};

// A named picture that sends its command to the main window when clicked.
class PictureButton : public GuiControl {
public:
    PictureButton(const RECT& rect, int command, const std::string& pictureName);
    const std::string& pictureName() const { return pictureName_; }

protected:
    void OnPaint() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    std::string pictureName_;
};

// A named picture drawn at its own size.
class PictureBox : public GuiControl {
public:
    PictureBox(const RECT& rect, const std::string& pictureName);

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string pictureName_;
};

// A rectangle of one colour.
class ColorBox : public GuiControl {
public:
    ColorBox(const RECT& rect, COLORREF color) : GuiControl(rect, 0), color_(color) {}

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    COLORREF color_;
};

// A feature's title for its Home-page button: Verdana bold italic, 20 pixels high on screens
// narrower than 1024 pixels, else 32, in the "Home" colour.
GuiControl* makeFeatureTitle(const std::string& text, int controlId);

}  // namespace kez
