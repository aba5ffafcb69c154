#include "platform/Dialog.h"

#include <QEventLoop>
#include <QScreen>
#include <QWidget>

#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/qt/DialogBuilder.h"
#include "platform/qt/DialogRecord.h"
#include "platform/qt/ModalHooks.h"

namespace {
// Where a person expects a dialog: over the middle of its owner, or of the screen without one.
void CenterOver(QWidget* frame, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : frame->screen();
    const QRect area = owner    ? owner->frameGeometry()
                       : screen ? screen->availableGeometry()
                                : QRect();
    if (area.isEmpty()) return;
    QRect rc(QPoint(0, 0), frame->size());
    rc.moveCenter(area.center());
    if (screen) {
        // Keep the caption on the screen, so that the window can always be moved.
        const QRect avail = screen->availableGeometry();
        rc.moveLeft(
            qBound(avail.left(), rc.left(), qMax(avail.left(), avail.right() - rc.width())));
        rc.moveTop(qBound(avail.top(), rc.top(), qMax(avail.top(), avail.bottom() - rc.height())));
    }
    frame->move(rc.topLeft());
}
}  // namespace

struct CDialog::ModalLoop {
    QEventLoop loop;
};

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_WM_INITDIALOG()
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() { DestroyWindow(); }

INT_PTR CDialog::DoModal() {
    const DialogTemplate* t =
        FindDialogTemplate(AfxFindResourceHandle(m_nIDTemplate, RT_DIALOG), m_nIDTemplate);
    if (!t || m_hWnd) return -1;

    // Without a parent of its own a dialog is owned by the main window, unless it is that window.
    CWnd* owner = m_pParentWnd;
    if (!owner && AfxGetApp() && AfxGetApp()->m_pMainWnd != this) owner = AfxGetApp()->m_pMainWnd;
    if (owner && !owner->m_hWnd) owner = nullptr;

    m_bEnded = false;
    m_nResult = -1;
    platform::DialogRecord* record = platform::BuildDialogWindow(*this, *t, owner);
    QWidget* frame = record->widget();
    frame->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    const BOOL ownerWasEnabled = owner && owner->IsWindowEnabled();
    if (owner) owner->EnableWindow(FALSE);

    if (record->deliver(WM_INITDIALOG)) record->focusFirstTabStop();
    if (!m_bEnded) {
        CenterOver(frame, owner ? owner->m_hWnd->widget() : nullptr);
        frame->show();
        frame->raise();
        frame->activateWindow();
        ModalLoop run;
        m_pLoop = &run;
        platform::RunModalHooks(*this);
        if (!m_bEnded) run.loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }

    if (owner && ownerWasEnabled) owner->EnableWindow(TRUE);
    DestroyWindow();
    // The owner takes the keyboard back, as it had it before the dialog opened; without a window
    // manager nobody else would give it.
    if (QWidget* ownerFrame = owner && owner->m_hWnd ? owner->m_hWnd->widget() : nullptr)
        ownerFrame->activateWindow();
    return m_nResult;
}

void CDialog::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
    // Whatever is still queued for this dialog must not run after it has ended.
    if (m_hWnd) m_hWnd->stopDelivery();
    if (m_pLoop) m_pLoop->loop.exit(nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
