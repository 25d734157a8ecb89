/*
 * Paints a framed title band and, when there are rows, a framed body of label and value pairs
 * below it. The setters only store text and ask for a repaint once a window exists, so the label
 * can be filled before it is created. OnPaint works out the whole layout again each time from the
 * stored texts and the window's current font.
 */
#include "shell/owncontrols/CVRMLabel.h"

#include <algorithm>

namespace kez {

BEGIN_MESSAGE_MAP(CVRMLabel, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CVRMLabel::setTitle(const std::string& text)
{
    title_ = text;
    if (m_hWnd)
        Invalidate();
}

void CVRMLabel::setRowCount(int rows)
{
    // A negative count gives no rows. Shrinking drops the texts past the new end, growing adds
    // empty ones.
    labels_.resize(static_cast<size_t>(std::max(rows, 0)));
    // Both lists keep one length: setRowText checks a row against labels_ only, and OnPaint reads
    // values_ with the index of labels_.
    values_.resize(labels_.size());
}

void CVRMLabel::setLabel(int row, const std::string& text) { setRowText(labels_, row, text); }

void CVRMLabel::setValue(int row, const std::string& text) { setRowText(values_, row, text); }

void CVRMLabel::setRowText(std::vector<std::string>& texts, int row, const std::string& text)
{
    if (row < 0 || row >= rowCount())
        return;
    texts[static_cast<size_t>(row)] = text;
    if (m_hWnd)
        Invalidate();
}

void CVRMLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Selected before anything is measured, since the text extents depend on the font in the DC.
    HGDIOBJ oldFont = dc.SelectObject(reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    // The title's height is also the step between rows: at 16, the rows start 0, 16 and 32 pixels
    // below the band.
    int lineHeight = dc.GetTextExtent(title_.c_str(), static_cast<int>(title_.size())).cy;

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT band{client.left, client.top, client.right, client.top + lineHeight};
    dc.FillSolidRect(&band, titleBand_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(titleText_);
    RECT titleArea = band;
    dc.DrawText(title_.c_str(), static_cast<int>(title_.size()), &titleArea,
                DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Framed after the fill, which would otherwise cover the border.
    FrameRect(dc, &band, black);

    if (!labels_.empty()) {
        RECT bodyArea{client.left, band.bottom, client.right, client.bottom};
        dc.FillSolidRect(&bodyArea, body_);
        // A first pass finds the widest label, so that the values share one column: at 60 pixels
        // they start at 5 + 60 + 10 = 75 from the left.
        int widest = 0;
        for (const std::string& label : labels_)
            if (!label.empty())
                widest = std::max(widest, static_cast<int>(dc.GetTextExtent(label.c_str(), static_cast<int>(label.size())).cx));
        dc.SetTextColor(rowText_);
        for (size_t i = 0; i < labels_.size(); ++i) {
            int y = bodyArea.top + static_cast<int>(i) * lineHeight;
            dc.TextOut(bodyArea.left + kLabelIndent, y, labels_[i].c_str(), static_cast<int>(labels_[i].size()));
            dc.TextOut(bodyArea.left + kLabelIndent + widest + kValueGap, y, values_[i].c_str(),
                       static_cast<int>(values_[i].size()));
        }
        FrameRect(dc, &bodyArea, black);
    }
    dc.SelectObject(oldFont);
}

}  // namespace kez
