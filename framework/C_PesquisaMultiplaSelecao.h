#pragma once

#include "C_PesquisaGlobal5.h"

#include <memory>

// Ticks any number of rows of a statement's result and answers one column of every ticked row.
// It shares the word search, the keys and Predicado of TF_PesquisaGlobal5. The caller creates the
// dialog, calls Open and owns the list it gets.
class TF_PesquisaMultiplaSelecao : public TF_PesquisaPalavra
{
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao(QWidget *parent = nullptr);
    ~TF_PesquisaMultiplaSelecao() override;

    static constexpr int ColunasGrade = 10;  // the selection column and at most nine of the caller's

    TToolButton *b_SelecionarTodos;
    TToolButton *b_DesmarcarTodos;
    TToolButton *b_InverterSelecao;
    QFrame *cxGrid1;
    ui::DBGrid *cxGrid1DBTableView1;
    db::Query QueryConsulta;
    db::UpdateSql UpdateSQL1;  // no statements: the ticks stay in the cache

    // Column `ResultField` (1-based among the caller's columns) of every ticked row as text, in the
    // grid's order; a result of exactly one row answers that row, ticked or not. Nothing on cancel.
    // `DefaultField` is the caller's column preselected for the word search; `OrderField`, when
    // given, orders the rows at first.
    std::unique_ptr<QStringList> Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      const QString &OrderField);

    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();
    void retranslate() override;

protected:
    QWidget *grade() const override { return cxGrid1DBTableView1; }
    // Opens the statement wrapped with its selection column and binds the grid's columns.
    void abreConsulta(const QString &SQL, const QString &OrderField);
    // The list of the chosen rows' column `ResultField`, as Open answers it on OK.
    std::unique_ptr<QStringList> selecionados(int ResultField);

private:
    // Sets SEL of every row, in the grid's order, to what `novo` answers for its current value.
    void marca(int (*novo)(int atual));
};
