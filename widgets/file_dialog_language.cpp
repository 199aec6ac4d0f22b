#include "widgets/file_dialog_language.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

// The columns of Qt's file system model.
enum Column { nameColumn, sizeColumn, typeColumn, dateColumn };

class LocalisedListing : public QIdentityProxyModel {
public:
    LocalisedListing(QString folderType, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_folderType(std::move(folderType))
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // The default locale is the chosen language's.
        switch (index.column()) {
        case sizeColumn:
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            break;
        case typeColumn:
            if (files->isDir(source))
                return m_folderType;
            break;
        case dateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QString m_folderType;
};

// The folders the dialog's path box offers, each path between a left-to-right isolate and its
// end: in a right-to-left window the box would draw "/tmp/shows/" as "tmp/shows/" with the
// slash at the far end. The rows are the box's own, one for one.
class LeftToRightPaths : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || value.typeId() != QMetaType::QString)
            return value;
        return QString(QChar(0x2066) + value.toString() + QChar(0x2069));
    }
};

} // namespace

void followProgramLanguage(QFileDialog &dialog, const QString &folderType)
{
    dialog.setProxyModel(new LocalisedListing(folderType, &dialog));
    if (auto *path = dialog.findChild<QComboBox *>(u"lookInCombo"_s)) {
        auto *paths = new LeftToRightPaths(path);
        QAbstractItemModel *own = path->model();
        // The box deletes a model of its own when it takes another; the dialog keeps using it.
        own->setParent(paths);
        paths->setSourceModel(own);
        path->setModel(paths);
    }
    // Every column title read whole in every language ("Änderungsdatum"): the others as wide as
    // they need, the name in the room they leave.
    if (auto *list = dialog.findChild<QTreeView *>(u"treeView"_s)) {
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
        for (const int column : { sizeColumn, typeColumn, dateColumn })
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace widgets
