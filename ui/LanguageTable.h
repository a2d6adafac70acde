#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The user-interface texts of the current language. Loaded once at start-up; windows read the
// entries when they set their captions or show a message.
struct LanguageTable
{
    QString lngTitle;
    QString lngTabQuery;
    QString lngTabCertificates;
    QString lngSettings;
    QString lngAddRow;
    QString lngDeleteRow;
    QString lngLoadFromFile;
    QString lngSelectFromSystems;
    QString lngSendToMedoc;
    QString lngSaveTable;
    QString lngClearTable;
    QString lngSendTo1C;
    QString lngShow;
    QString lngAskExit;
    QString lngTerminalNotSupported;
    QString lngCreatingQuery;
    QString lngQueryCreated;
    QString lngMedocStartFailed;
    QString lngCloseMedoc;
    QString lngBuildingTable;
    QString lngNoServer;
    QString lngDbConnectFailed;
    QString lngMedocCloseFailed;
    QString lngQueryPending;
    QString lngPendingKeepFailed;
    QString lngPendingQueryNotFound;
    QString lngPendingQueriesEntered;
    QString lngQueryDocumentFailed;
    QString lngQuerySaveUncertain;
    QString lngJournalEntryFailed;
    QString lngIncoming;
    QString lngOutgoing;
    QString lngMedocDbConnection;
    QString lngDataArea;
    QString lngFirstDataRow;
    QString lngLastDataRow;
    QString lngFirstDataColumn;
    QString lngGreenAreaLoaded;
    QString lngNeedExcel;
    QString lngNeedLibreOffice;
    QString lngCannotOpenFile;
    QString lngSettingsForFirm;
    QString lngBranchSeparator;
    QString lngDbFile;
    QString lngAutoCloseMedoc;
    QString lngSettingsChanged;
    QString lngHintServerDbFile;
    QString lngHintServer;
    QString lngHintLocalServer;
    QString lngDesktopShortcut;
    QString lngStartMenuShortcut;
    QString lngFirebirdWillInstall;
    QString lngConnectionEstablished;
    QString lngNoTaxAnswer;
    QString lngClose1C;
    QString lngScriptValueUnsafe;
    QString lngScriptValueRow;
    QString lngTransferringTo1C;
    QString lngOneCUnavailable;
    QString lngOneCUnknownKind;
    QString lngOneCBadDate;
    QString lngInnWritten;
    QString lngOneCNotConnected;
    QString lngOneCNoAnswer;
    QString lngOneCCancelled;
    QString lngOneCReadCancelled;
    QString lngOneCReadTimedOut;
    QString lngSelectionTitle;
    QString lngSelectPrefix;
    QString lngFromInfix;
    QString lngForPeriodFrom;
    QString lngWarning;
    QString lngInformation;
    QString lngError;
    QString lngCannotWriteFile;
    QString lngCannotDeleteFile;
    QString lngNext;
    QString lngCloseButton;
    QString lngReload;
    QString lngSaveButton;
    QString lngTaxInvoice;
    QString lngActOfWork;
    QString lngBill;
    QString lngSalesInvoice;
    QString lngAnnex2;
    QString lngPurchaseBookEntry;
    QString lngIncomingTaxInvoices;
    QString lngOutgoingTaxInvoices;
    QString lngAnnex2Incoming;
    QString lngBills;
    QString lngReceiptInvoice;
    QString lngActsOfWork;
    QString lngTaxInvoicesOut;
    QString lngActsOfWorkOut;
    QString lngBillsOut;
    QString lngSalesInvoicesOut;
    QString lngAnnexes2Out;
    QString lngTaxInvoicesIn;
    QString lngAnnexes2In;
    QString lngBillsIn;
    QString lngReceiptInvoicesIn;
    QString lngActsOfWorkIn;
    QString lngSelectingData;
    QString lngUnknownDocumentKind;
    QString lngPeriodIncomplete;
    QString lngDuplicatesDropped;
    QString lngOneCNotSetUp;
    QString lngTickAll;
    QString lngServerDbPath;
    QString lngScan;
    QString lngConnectedState;
    QString lngNotConnectedState;
    QString lngPortScanner;
    QString lngScanningPort;
    QString lngBadServer;
    QString lngWinsockCreateError;
    QString lngWinsockInitError;
    QString lngOpenPortsOn;
    QString lngScanFinished;
    QString lngStopScanning;
    QString lngCloseRunningMedoc;
    QString lngFbConnectFailed;
    QString lngDbConnecting;
    QString lngSelect;
    QString lngYes;
    QString lngNo;
    QString lngOK;
    QString lngCancel;
    QString lngAbort;
    QString lngRetry;
    QString lngIgnore;
    QString lngAll;
    QString lngNoToAll;
    QString lngYesToAll;
    QString lngHelp;
    QString lngClose;
    QString lngMonths;
    // Code checks of the query table.
    QString lngCodeWrongLengthEdrpou;
    QString lngCodeWrongLengthInn;
    QString lngCodeWrongCheckDigit;
    QString lngInvalidCodeRows;
    QString lngSendAnyway;
    QString lngRowNumber;
    // Texts of the windows, messages and errors met in everyday use.
    QString lngMonthMode;
    QString lngPeriodMode;
    QString lngQueryCaption;
    QString lngAnswerCaption;
    QString lngCalendar;
    QString lngFirmFileMissing;
    QString lngStartingMedoc;
    QString lngMedocNotAnswering;
    QString lngUnknownFirm;
    QString lngQueryDocumentNotFound;
    QString lngUnknownDbError;
    QString lngNotADate;
    QString lngNoSuchMonth;
    QString lngBadCreationDate;
    QString lngServer;
    QString lngPort;
    QString lngPortFrom;
    QString lngPortTo;
    QString lngTest;
    QString lngStart;
    QString lngStop;
    QString lngReset;
    QString lngOpenFile;
    QString lngDbFileFilter;
    QString lngEdrpouSeparator;
    QString lngMessage;
    QString lngFileIsFolder;
    QString lngFileOpenFailed;
    QString lngFileReadFailed;

    // "uk" or "ru" exactly (case-sensitive); any other code leaves every entry as it was.
    void load(const QString &code);
    // lngMonths split at its line breaks, January first; empty when the entry is empty.
    QStringList monthNames() const;

    struct Entry
    {
        QString LanguageTable::*member;
        const char *name;
        const char *uk;
        const char *ru;
    };
    // Every entry of the table with its texts in both languages (UTF-8), in table order.
    static std::span<const Entry> entries();
};
