#pragma once

class QLayout;
class QWidget;

namespace widgets {

// Hides the widget now and deletes it once control is back in the event loop. A widget that
// goes away because of one of its own signals, or while its parent hides its children, may
// still be inside that handler: deleting it at once frees memory Qt goes on using. Until
// then it keeps no name, so a search by name finds only what is still shown.
void discardLater(QWidget *widget);

// Takes the items out of the layout, all but the last `keepLast`, discarding their widgets later.
void discardLayoutItems(QLayout *layout, int keepLast = 0);

} // namespace widgets
