object Form16: TForm16
  Left = 0
  Top = 0
  Caption = 'Отчет по рабочим'
  ClientHeight = 600
  ClientWidth = 820
  Color = clBtnFace
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object VadidOro1: TVadidOro
    Left = 0
    Top = 0
    DataSet = t_Report
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    Options = [FirstPageHeader, LastPageFooter]
    Page.Columns = 1
    Page.Orientation = poPortrait
    Page.PaperSize = A4
    Page.Values = (
        100.0
        2970.0
        100.0
        2100.0
        100.0
        100.0
        0.0)
    PrintIfEmpty = True
    PreviewInitialState = wsMaximized
    PrevInitialZoom = qrZoomToWidth
    ReportTitle = 'Отчет по рабочим'
    Units = MM
    object TitleBand1: TQRBand
      Size.Values = (
          0.0
          1900.0)
      BandType = rbTitle
    end
    object QRGroup1: TQRGroup
      Size.Values = (
          70.0
          1900.0)
      Expression = ''
      FooterBand = QRBand2
      Master = VadidOro1
      object QRLabel1: TQRLabel
        Size.Values = (
            50.0
            0.0
            10.0
            1900.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'QRLabel1'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -13
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRChildBand1: TQRChildBand
      Size.Values = (
          20.0
          1900.0)
      ParentBand = QRGroup1
    end
    object QRGroup2: TQRGroup
      Size.Values = (
          50.0
          1900.0)
      Expression = 't_Report.w_id'
      FooterBand = QRBand3
      Master = VadidOro1
      object QRDBText1: TQRDBText
        Size.Values = (
            40.0
            0.0
            5.0
            1200.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = t_Report
        DataField = 'fio'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -12
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRGroup3: TQRGroup
      Size.Values = (
          50.0
          1900.0)
      Expression = 't_Report.nom'
      FooterBand = QRBand4
      LinkBand = QRBand4
      Master = VadidOro1
      object QRDBText2: TQRDBText
        Size.Values = (
            40.0
            50.0
            5.0
            1200.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = t_Report
        DataField = 'nom'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
          45.0
          1900.0)
      BandType = rbDetail
      object QRExpr1: TQRExpr
        Size.Values = (
            40.0
            100.0
            2.0
            330.0)
        Alignment = taLeftJustify
        AutoSize = False
        Expression = 'IF(naimen=0,''Готовая продукция'',''Заготовки'')'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText3: TQRDBText
        Size.Values = (
            40.0
            440.0
            2.0
            420.0)
        Alignment = taCenter
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = t_Report
        DataField = 'vid'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr2: TQRExpr
        Size.Values = (
            40.0
            870.0
            2.0
            360.0)
        Alignment = taLeftJustify
        AutoSize = False
        Expression = 'if(color>0,if(color=1,'' (грунт)'','' (RAL: ''+STR(color)+'')''),'' '')'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText4: TQRDBText
        Size.Values = (
            40.0
            1240.0
            2.0
            250.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = t_Report
        DataField = 'kolvo'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText5: TQRDBText
        Size.Values = (
            40.0
            1500.0
            2.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        DataSet = t_Report
        DataField = 'summa'
        Mask = '#0.000'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
    object QRBand4: TQRBand
      Size.Values = (
          50.0
          1900.0)
      BandType = rbGroupFooter
      object QRExpr4: TQRExpr
        Size.Values = (
            40.0
            1240.0
            5.0
            250.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(kolvo)'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr5: TQRExpr
        Size.Values = (
            40.0
            1500.0
            5.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(summa)'
        Mask = '#0.000'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
    object QRBand3: TQRBand
      Size.Values = (
          55.0
          1900.0)
      BandType = rbGroupFooter
      object QRExpr6: TQRExpr
        Size.Values = (
            40.0
            1500.0
            5.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(summa)'
        Mask = '#0.00'
        ResetAfterPrint = True
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRBand2: TQRBand
      Size.Values = (
          60.0
          1900.0)
      BandType = rbGroupFooter
      object QRLabel2: TQRLabel
        Size.Values = (
            40.0
            0.0
            10.0
            300.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'Итого:'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRExpr7: TQRExpr
        Size.Values = (
            40.0
            1500.0
            10.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sum(summa)'
        Mask = '#0.00'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
    end
    object QRBand6: TQRBand
      Size.Values = (
          50.0
          1900.0)
      BandType = rbPageFooter
      object QRSysData1: TQRSysData
        Size.Values = (
            40.0
            1500.0
            10.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Data = qrsPageNumber
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
  end
  object t_Report: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data2'
        DataType = ftDateTime
        Value = Null
      end
      item
        Name = 'data1'
        DataType = ftDateTime
        Value = Null
      end>
    SQL.Strings = (
        'select person.id w_id, person.s_caption fio, sum(smena.kol_vo-smena.brak) as kolvo, '
        'sum((kol_vo-brak)*smena.cena) as summa,vid_oper.vid,'
        'inventory_items.nom, oper.naimen, color from cmn_contractor.person person,accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper,'
        'accounts_dep.oper where w_id=s_code::integer and inventory_items.id=smena.i_id and vid_oper.id=oper.vid'
        'and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 '
        'group by person.id, fio, inventory_items.nom, oper.naimen, vid_oper.vid, color order by fio, person.id, inventory_items.nom, vid_oper.vid, oper.naimen, color')
    Left = 40
    Top = 40
  end
end
