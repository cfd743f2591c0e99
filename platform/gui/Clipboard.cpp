/*
 * Puts text on the Qt clipboard; a null pointer counts as empty text, and an exception becomes
 * FALSE.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "QtWnd.h"

BOOL AfxSetClipboardText(LPCTSTR lpszText)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    try {
        QGuiApplication::clipboard()->setText(AfxToQString(lpszText ? lpszText : ""));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
