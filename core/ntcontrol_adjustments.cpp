/*
 * Joins words and values into command text without checking or padding, so a value such as
 * "+00001" must arrive in its final form.
 */
#include "core/ntcontrol_adjustments.h"

using namespace Qt::StringLiterals;

namespace core::ntcontrol {

QString extendedQuery(QAnyStringView item)
{
    return u"QVX:"_s + item.toString();
}

QString extendedSet(QAnyStringView item, QAnyStringView value)
{
    return u"VXX:"_s + item.toString() + u'=' + value.toString();
}

QString shortSet(QAnyStringView word, QAnyStringView value)
{
    return word.toString() + u':' + value.toString();
}

} // namespace core::ntcontrol
