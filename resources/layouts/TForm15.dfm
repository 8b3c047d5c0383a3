object Form15: TForm15
  Left = 0
  Top = 0
  Caption = 'Табель'
  ClientHeight = 600
  ClientWidth = 820
  Color = clBtnFace
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object VadidOro1: TVadidOro
    Left = 0
    Top = 0
    DataSet = H_Tabel
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    Options = [FirstPageHeader, LastPageFooter]
    Page.Columns = 1
    Page.Orientation = poLandscape
    Page.PaperSize = A4
    Page.Values = (
        100.0
        2100.0
        100.0
        2970.0
        100.0
        100.0
        0.0)
    PrintIfEmpty = True
    PreviewInitialState = wsMaximized
    PrevInitialZoom = qrZoomToWidth
    ReportTitle = 'Табель'
    Units = MM
    object QRGroup1: TQRGroup
      Size.Values = (
          100.0
          2770.0)
      Expression = ''
      Master = VadidOro1
      object QRLabel2: TQRLabel
        Size.Values = (
            40.0
            0.0
            10.0
            170.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'Данные за:'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel1: TQRLabel
        Size.Values = (
            40.0
            175.0
            10.0
            345.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'QRLabel1'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel3: TQRLabel
        Size.Values = (
            40.0
            530.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '1'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel4: TQRLabel
        Size.Values = (
            40.0
            595.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '2'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel5: TQRLabel
        Size.Values = (
            40.0
            660.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '3'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel6: TQRLabel
        Size.Values = (
            40.0
            725.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '4'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel7: TQRLabel
        Size.Values = (
            40.0
            790.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '5'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel8: TQRLabel
        Size.Values = (
            40.0
            855.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '6'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel9: TQRLabel
        Size.Values = (
            40.0
            920.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '7'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel10: TQRLabel
        Size.Values = (
            40.0
            985.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '8'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel11: TQRLabel
        Size.Values = (
            40.0
            1050.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '9'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel12: TQRLabel
        Size.Values = (
            40.0
            1115.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '10'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel13: TQRLabel
        Size.Values = (
            40.0
            1180.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '11'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel14: TQRLabel
        Size.Values = (
            40.0
            1245.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '12'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel15: TQRLabel
        Size.Values = (
            40.0
            1310.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '13'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel16: TQRLabel
        Size.Values = (
            40.0
            1375.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '14'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel17: TQRLabel
        Size.Values = (
            40.0
            1440.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '15'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel18: TQRLabel
        Size.Values = (
            40.0
            1505.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '16'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel19: TQRLabel
        Size.Values = (
            40.0
            1570.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '17'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel20: TQRLabel
        Size.Values = (
            40.0
            1635.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '18'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel21: TQRLabel
        Size.Values = (
            40.0
            1700.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '19'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel22: TQRLabel
        Size.Values = (
            40.0
            1765.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '20'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel23: TQRLabel
        Size.Values = (
            40.0
            1830.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '21'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel24: TQRLabel
        Size.Values = (
            40.0
            1895.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '22'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel25: TQRLabel
        Size.Values = (
            40.0
            1960.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '23'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel26: TQRLabel
        Size.Values = (
            40.0
            2025.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '24'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel27: TQRLabel
        Size.Values = (
            40.0
            2090.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '25'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel28: TQRLabel
        Size.Values = (
            40.0
            2155.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '26'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel29: TQRLabel
        Size.Values = (
            40.0
            2220.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '27'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel30: TQRLabel
        Size.Values = (
            40.0
            2285.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '28'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel31: TQRLabel
        Size.Values = (
            40.0
            2350.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '29'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel32: TQRLabel
        Size.Values = (
            40.0
            2415.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '30'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel33: TQRLabel
        Size.Values = (
            40.0
            2480.0
            10.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        Caption = '31'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel34: TQRLabel
        Size.Values = (
            40.0
            2560.0
            10.0
            210.0)
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Итого'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object QRLabel35: TQRLabel
        Size.Values = (
            40.0
            0.0
            55.0
            2770.0)
        Alignment = taLeftJustify
        AutoSize = False
        Caption = 'Часы всех смен: №1, №2, №3 и сверхурочные (смена №4)'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
    end
    object DetailBand1: TQRBand
      Size.Values = (
          45.0
          2770.0)
      BandType = rbDetail
      object QRDBText1: TQRDBText
        Size.Values = (
            40.0
            0.0
            2.0
            520.0)
        Alignment = taLeftJustify
        AutoSize = False
        AutoStretch = True
        WordWrap = True
        DataSet = H_Tabel
        DataField = 'fio'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText2: TQRDBText
        Size.Values = (
            40.0
            530.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd1'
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
            595.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd2'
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
            660.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd3'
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
            725.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd4'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText6: TQRDBText
        Size.Values = (
            40.0
            790.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd5'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText7: TQRDBText
        Size.Values = (
            40.0
            855.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd6'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText8: TQRDBText
        Size.Values = (
            40.0
            920.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd7'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText9: TQRDBText
        Size.Values = (
            40.0
            985.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd8'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText10: TQRDBText
        Size.Values = (
            40.0
            1050.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd9'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText11: TQRDBText
        Size.Values = (
            40.0
            1115.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd10'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText12: TQRDBText
        Size.Values = (
            40.0
            1180.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd11'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText13: TQRDBText
        Size.Values = (
            40.0
            1245.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd12'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText14: TQRDBText
        Size.Values = (
            40.0
            1310.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd13'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText15: TQRDBText
        Size.Values = (
            40.0
            1375.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd14'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText16: TQRDBText
        Size.Values = (
            40.0
            1440.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd15'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText17: TQRDBText
        Size.Values = (
            40.0
            1505.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd16'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText18: TQRDBText
        Size.Values = (
            40.0
            1570.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd17'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText19: TQRDBText
        Size.Values = (
            40.0
            1635.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd18'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText20: TQRDBText
        Size.Values = (
            40.0
            1700.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd19'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText21: TQRDBText
        Size.Values = (
            40.0
            1765.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd20'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText22: TQRDBText
        Size.Values = (
            40.0
            1830.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd21'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText23: TQRDBText
        Size.Values = (
            40.0
            1895.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd22'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText24: TQRDBText
        Size.Values = (
            40.0
            1960.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd23'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText25: TQRDBText
        Size.Values = (
            40.0
            2025.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd24'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText26: TQRDBText
        Size.Values = (
            40.0
            2090.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd25'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText27: TQRDBText
        Size.Values = (
            40.0
            2155.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd26'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText28: TQRDBText
        Size.Values = (
            40.0
            2220.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd27'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText29: TQRDBText
        Size.Values = (
            40.0
            2285.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd28'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText30: TQRDBText
        Size.Values = (
            40.0
            2350.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd29'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText31: TQRDBText
        Size.Values = (
            40.0
            2415.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd30'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRDBText32: TQRDBText
        Size.Values = (
            40.0
            2480.0
            2.0
            65.0)
        Alignment = taCenter
        AutoSize = False
        DataSet = H_Tabel
        DataField = 'sd31'
        Transparent = True
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'Arial'
        Font.Style = []
        ParentFont = False
      end
      object QRExpr1: TQRExpr
        Size.Values = (
            40.0
            2560.0
            2.0
            210.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'sd1+sd2+sd3+sd4+sd5+sd6+sd7+sd8+sd9+sd10+sd11+sd12+sd13+sd14+sd15+sd16+sd17+sd18+sd19+sd20+sd21+sd22+sd23+sd24+sd25+sd26+sd27+sd28+sd29+sd30+sd31'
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
          2770.0)
      BandType = rbPageFooter
      object QRExpr2: TQRExpr
        Size.Values = (
            40.0
            2370.0
            10.0
            400.0)
        Alignment = taRightJustify
        AutoSize = False
        Expression = 'PAGENUMBER'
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
  object H_Tabel: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'mnth'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'yea'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
        'select person.s_caption fio,'
        'sum(h_tabel.d1) as sd1,sum(h_tabel.d2) as sd2,sum(h_tabel.d3) as sd3,sum(h_tabel.d4) as sd4,sum(h_tabel.d5) as sd5,sum(h_tabel.d6) as sd6,sum(h_tabel.d7) as sd7,sum(h_tabel.d8) as sd8,sum(h_tabel.d9) as sd9,sum(h_tabel.d10) as sd10,sum(h_tabel.d11) as sd11,sum(h_tabel.d12) as sd12,sum(h_tabel.d13) as sd13,sum(h_tabel.d14) as sd14,sum(h_tabel.d15) as sd15,sum(h_tabel.d16) as sd16,sum(h_tabel.d17) as sd17,sum(h_tabel.d18) as sd18,sum(h_tabel.d19) as sd19,sum(h_tabel.d20) as sd20,sum(h_tabel.d21) as sd21,sum(h_tabel.d22) as sd22,sum(h_tabel.d23) as sd23,sum(h_tabel.d24) as sd24,sum(h_tabel.d25) as sd25,sum(h_tabel.d26) as sd26,sum(h_tabel.d27) as sd27,sum(h_tabel.d28) as sd28,sum(h_tabel.d29) as sd29,sum(h_tabel.d30) as sd30,sum(h_tabel.d31) as sd31'
        ' from accounts_dep.h_tabel, cmn_contractor.person person where'
        ' h_tabel.w_id = person.id and month = :mnth and year = :yea'
        ' group by person.id, person.s_caption order by fio, person.id')
    Left = 40
    Top = 40
  end
end
