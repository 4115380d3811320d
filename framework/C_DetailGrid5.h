#pragma once

#include "C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <array>
#include <functional>

class QMenu;

// A state kept by the read-only mode: the component, its class name, whether it was enabled or
// read-only, and (entry 0) the form's show handler.
struct TSavedObject
{
    QObject *SavedObject = nullptr;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void()> OnKeyDown;
};
using TSavedObjects = std::array<TSavedObject, 513>;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of screens that insert, edit, show or delete one record of a list: it works on the
// list's main query, saving through cached updates inside a database transaction.
class TF_DetailGrid5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);
    ~TF_DetailGrid5() override;
    void retranslate() override;

    TToolButton *B_Novo;
    TToolButton *B_Grava;
    QFrame *Template_Separator1;
    QFrame *Template_Separator2;
    QMenu *PopupMenu1;
    QAction *Novo1;
    QAction *Grava1;
    QMenu *PopupMenu2;  // for the descendant's detail grids
    QAction *Adiciona1;
    QAction *Modifica1;
    QAction *Exclui1;

    db::Query *MainTable = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    QWidget *FirstTabField = nullptr;
    // Runs inside the transaction, after the cached updates are applied and before the commit
    // (true when deleting).
    std::function<void(bool excluindo)> OnCommit;
    // The form's show handler (FormShow unless the read-only mode took it away).
    std::function<void()> OnShow;

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;

    // Entry operations: the caller creates the form, calls one, and releases the form.
    void NovoRegistro(db::Query &MTable);
    void AlteraRegistro(db::Query &MTable);
    void ConsultaRegistro(db::Query &MTable);
    void ExcluiRegistro(db::Query &MTable, bool Pergunta, int Retorno);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    void B_SairClick() override;
    virtual void Novo1Click();
    virtual void Grava1Click();
    void Sair1Click() override;
    void FormCreate() override;
    void FormShow() override;
    virtual void FormActivate();
    using TF_Single_Form5::FormClose;
    virtual void FormClose(TCloseAction &Action);
    void FormKeyPress(QChar &key) override;
    void CliqueTitulo(ui::DBGrid &grade, int coluna);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void done(int result) override;

private:
    // Runs the operation, applies the cache and calls OnCommit inside a transaction (inside the caller's,
    // when one is open, which it then commits or rolls back itself); on failure rolls back, runs
    // `aoFalhar` and lets the error go on.
    void NaTransacao(const std::function<void()> &operacao, bool excluindo, const std::function<void()> &aoFalhar);
    void LeDireitos();
    void RestauraObjetos();
    void CancelaEdicao();
};
