#pragma once

#include "labels/Etiqueta.h"

#include <QString>

#include <functional>

// The receipt and production balance of one traced receipt item.
struct TRastreioOrigem
{
    double idOrdemRecebimento = 0;     // RECEPCAO_PRODUTO.ID_RECEPCAO_PRODUTO
    core::TDateTime dataRecebimento;
    double idRastreioOrigem = 0;       // the traced receipt item
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;          // already produced from it
    double saldoProduzir = 0;          // received minus produced
    QString unidadeMedida;             // the product's unit of measure
};

// Fills the record for a traced receipt item, on "Data_Base"; without a row every number reads 0 and
// the unit is empty.
void BuscaRastreioOrigem(TRastreioOrigem &rastreioOrigem, double idRastreioOrigem);

// Shows one operator message (with the error sound) and returns when the operator has closed it.
using TMostraMensagemValidacao = std::function<void(const QString &texto, int tamanhoFonte)>;

// Checks a label request against the production order, the product, the weights and the dates before
// the label is generated; returns whether it passed (validouEtq). Every query runs on `dataBaseName`.
// Each failed check shows its message and makes the later checks stand aside, except the return
// balance of raw material, which is checked for return labels also after a failure. The only database
// write is the completion of an order item that the label fills up.
bool ValidaEtiqueta(TEtiqueta &etiqueta, const QString &dataBaseName,
                    const TMostraMensagemValidacao &mostraMensagem);
