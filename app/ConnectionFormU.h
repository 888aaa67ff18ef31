#pragma once
#include <QDialog>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

class QShowEvent;
class TQdDbConnectionInfo;
class TQdDbConnectionInfos;

namespace Ui {
class TConnectionForm;
}

// The modal dialog in which the user describes one side of a transfer and opens it: the
// server kind with its defaults, the access engine, the login, the server's databases
// (a missing one can be created), the web-service login, and the recent connections.
//
// It edits a description handed to it for one showing and never owns it. The main
// window keeps one instance for the destination and the kind icons, and makes one for
// each choice of the source.
class TConnectionForm : public QDialog {
    Q_OBJECT

public:
    explicit TConnectionForm(QWidget* parent = nullptr);
    ~TConnectionForm() override;

    // Shows the dialog modally for `info` and returns QDialog::Accepted once `info` is
    // open (or logged in to its web service), QDialog::Rejected otherwise.
    int ShowModalFor(TQdDbConnectionInfo& info);
    // The picture of the description's server kind; a null pixmap for the web service.
    QPixmap GetTypeImage(const TQdDbConnectionInfo& info) const;

    // Between the edited description and the controls, both ways, through the
    // description's setters. Setting the kind here applies none of its defaults.
    void InfoToControls();
    void ControlsToInfo();
    // Opens the description as the controls describe it (for the web service: logs in),
    // and closes the dialog when that worked.
    void ConnectAndAccept();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TModalResult { None, OK, Cancel };

    // Handlers, wired in the constructor.
    void btnAcceptClick();
    void btnCancelClick();
    void cmbDatabaseTypeChange();
    void cmbDatabaseEnter();
    void btnOpenDatabaseClick();
    void FormShow();
    void lstRecentConnectionsClick();
    void lstRecentConnectionsDblClick();
    void lstRecentConnectionsContextMenu(const QPoint& position);
    void mitDeleteClick();
    void lblClearRecentClick();

    // The connection attempt behind ConnectAndAccept, and its web-service counterpart.
    TModalResult ConnectToServer();
    TModalResult LogInToWebService();
    // Creates the missing database when the user agrees; raises when the attempt cannot
    // go on without it.
    void OfferToCreateDatabase(const std::vector<std::string>& listedNames);
    void CloseWith(TModalResult result);

    void ShowKindLayout(bool serverFieldsShown, bool databaseNarrowed);
    void LoadPictures();

    // The recent list: loaded from the file on every showing and after a change.
    void LoadRecentConnections();
    void SaveRecentConnections();
    void RefreshRecentList();
    // Remembers the attempted connection (at most nine, the oldest going first).
    void AddRecentConnection();
    // Saves and reloads the list after the user changed it; the list box shows the
    // entries also when that fails.
    void StoreRecentChange();

    std::unique_ptr<Ui::TConnectionForm> ui;
    TQdDbConnectionInfo* FDbInfo = nullptr;
    std::vector<QPixmap> FTypeImages;
    std::vector<QPixmap> FEngineImages;
    std::string FRecentFileName;
    // Where earlier versions kept the file; read until something is saved at its place.
    std::string FEarlierRecentFileName;
    std::unique_ptr<TQdDbConnectionInfos> FRecentConnections;
    // The server settings whose database list could not be read, so that entering the
    // database box again tells the user once, not on every visit.
    std::string FFailedListing;
};
