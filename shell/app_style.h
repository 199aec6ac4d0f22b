#pragma once

#include <QProxyStyle>

namespace shell {

// The application's style: Fusion, with the few standard icons the window shows drawn from our
// own line icons in the palette's text colour. Fusion's own are image files whose first reading
// makes Qt load every image-format plugin it has, at start, for one menu-bar button.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};

} // namespace shell
