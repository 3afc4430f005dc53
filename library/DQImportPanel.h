#pragma once

#include <QFileDialog>

// The import panel: files and folders chosen together, several at once, files restricted to
// the library's audio extensions. Its Open button takes the selection as it is, folders too;
// a double click still opens a folder.
class DQImportPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit DQImportPanel(QWidget* parent = nullptr);

    void accept() override;
};
