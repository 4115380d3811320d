#pragma once

// The filter dialog of the list screens.
//
// How a list form uses it (TF_FiltroGlobal2::Abre does exactly this, called by the list's filter
// button):
//   auto *f = new TF_FiltroGlobal2(&lista);                        // one per use, owned by the list
//   TF_EntryGrid5::CopiaCriterios(criteriosSalvos, f->Q_Criterio);  // the saved criteria
//   f->Filtro(MainTable);                                          // modal; on OK rewrites and reopens MainTable
//   if (f->OK) TF_EntryGrid5::CopiaCriterios(f->Q_Criterio, criteriosSalvos);
//   ui::TApplication::Release(f);                                  // also after an error
//
// Q_Criterio has the layout of the list's saved criteria (TF_EntryGrid5::SqlCriterio): five text
// columns CONECTOR, CAMPO, OPERADOR, VALOR1 and VALOR2, one row per criterion, living only in its
// cache.
//
// Filtro drops what stands from the last "/* Clausula WHERE */" line of MainTable up to its last
// "/* Clausula ORDER BY */" line (the ordering part is kept) and writes one line per criterion there.
// Values are never written into the statement: each one is a parameter ":FILTRO_n" bound to the text
// typed (dates through TO_DATE(:FILTRO_n, 'DD-MM-YYYY')), so a quote in a value is searched
// literally. The statement is test-run with a condition that is always false before it replaces
// MainTable's: a criterion the server cannot run shows "Erro no Critério de Seleção!" and
// MainTable keeps its statement and rows; a value of a date field that is not a date shows
// "Data Inválida!" and stops. MainTable's own parameters keep their values.

#include "C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QPersistentModelIndex>

#include <utility>
#include <vector>

class QLabel;

class TF_FiltroGlobal2 : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // The list's filter action: the saved criteria in, the dialog on MainTable, the criteria back
    // out when the user confirms; the dialog is released in any case.
    static void Abre(TF_EntryGrid5 &lista, db::Query &MainTable, db::Query &criterios);
    // The operators of DBComboBox2, in their sorted order.
    static QStringList Operadores();

    QFrame *Panel_ToolBar;
    TToolBar *ToolBar1;
    TToolButton *B_OK;
    TToolButton *B_Cancela;
    QWidget *Panel2;
    QLabel *Label1;  // "Critério de Seleção"
    QLabel *Label2;  // "Campo"
    QLabel *Label3;  // "Operador"
    QLabel *Label4;  // "Valor"
    QWidget *DBNavigator1;
    QToolButton *nbInsert;
    QToolButton *nbDelete;
    // One row per criterion; the current row is edited in place by DBComboBox1 (CAMPO),
    // DBComboBox2 (OPERADOR), DBEdit1 (VALOR1), DBEdit2 (VALOR2) and DBComboBox3 (CONECTOR).
    ui::DBGrid *DBCtrlGrid1;

    db::Query Q_Criterio;
    db::UpdateSql Upd_Criterio;  // comment-only statements: the rows live in the cache
    db::Query QryTeste;

    QString CampoDefault;
    QStringList NomesCampos;  // the items of DBComboBox1
    std::vector<std::pair<QString, core::Variant>> ParametersValues;
    bool OK = false;

    void Filtro(db::Query &MTable);

    virtual void B_OK1Click();
    virtual void B_Cancela1Click();
    virtual void Q_CriterioAfterInsert();
    virtual void DBEdit1Click();
    virtual void DBEdit2Click();
    virtual void DBComboBox2Change();
    void retranslate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the controls over the current criterion (again, when `recria`).
    void editaLinhaAtual(bool recria = false);
    QString operadorAtual() const;
    // The row whose controls are open: it moves with the rows inserted or removed above it, and is
    // gone with its row or a reload.
    QPersistentModelIndex m_linhaEditada;
};
