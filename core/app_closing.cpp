/*
 * Keeps the closing flag; listeners hear only of real changes, after it is stored.
 */
#include "core/app_closing.h"

namespace core {

void AppClosing::set(bool closing)
{
    if (m_set == closing)
        return;
    m_set = closing;
    Q_EMIT changed(closing);
}

} // namespace core
