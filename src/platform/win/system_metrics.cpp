// SystemParametersInfoW for the non-client metrics: the stand-in has one
// face, DejaVu Sans Condensed Bold at 13 pixels, so every font it names is
// that one.
#include "platform/win/user32.h"

#include <cwchar>

namespace
{

LOGFONTW lf_standInFont()
{
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfWeight = FW_BOLD;
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans Condensed", LF_FACESIZE - 1);
    return font;
}

} // namespace

BOOL SystemParametersInfoW(UINT action, UINT /*param*/, void* value, UINT /*winIni*/)
{
    if (action != SPI_GETNONCLIENTMETRICS || value == nullptr)
    {
        return FALSE;
    }
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(value);
    if (metrics->cbSize != sizeof(NONCLIENTMETRICSW))
    {
        return FALSE;
    }
    *metrics = NONCLIENTMETRICSW{};
    metrics->cbSize = sizeof(NONCLIENTMETRICSW);
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = 17;
    metrics->iScrollHeight = 17;
    metrics->iCaptionWidth = 36;
    metrics->iCaptionHeight = 22;
    metrics->iSmCaptionWidth = 22;
    metrics->iSmCaptionHeight = 22;
    metrics->iMenuWidth = 19;
    metrics->iMenuHeight = 19;
    const LOGFONTW font = lf_standInFont();
    metrics->lfCaptionFont = font;
    metrics->lfSmCaptionFont = font;
    metrics->lfMenuFont = font;
    metrics->lfStatusFont = font;
    metrics->lfMessageFont = font;
    return TRUE;
}
