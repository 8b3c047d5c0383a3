object Form19: TForm19
  Left = 0
  Top = 0
  Caption = 'Табель по времени'
  ClientHeight = 520
  ClientWidth = 940
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object PageControl1: TPageControl
    Left = 0
    Top = 0
    Width = 940
    Height = 479
    ActivePage = TabSheet1
    Align = alClient
    TabOrder = 0
    object TabSheet1: TTabSheet
      Caption = 'Смена №1'
      object Panel1: TPanel
        Left = 0
        Top = 0
        Width = 932
        Height = 37
        Align = alTop
        BevelOuter = bvNone
        TabOrder = 0
        object Button1: TButton
          Left = 6
          Top = 6
          Width = 100
          Height = 25
          Caption = 'Перестроить'
          TabOrder = 0
          OnClick = Button1Click
        end
        object Button2: TButton
          Left = 112
          Top = 6
          Width = 130
          Height = 25
          Caption = 'Excel'
          TabOrder = 1
          OnClick = Button2Click
        end
        object PB: TProgressBar
          Left = 256
          Top = 10
          Width = 400
          Height = 17
          Min = 1
          Position = 1
          TabOrder = 2
          Visible = False
        end
      end
      object DBGrid1: TDBGridEh
        Left = 0
        Top = 37
        Width = 932
        Height = 414
        Align = alClient
        DataSource = DataSource1
        DrawMemoText = True
        DefaultDrawing = False
        Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgCancelOnExit]
        ReadOnly = True
        TabOrder = 1
        TitleFont.Charset = DEFAULT_CHARSET
        TitleFont.Color = clWindowText
        TitleFont.Height = -11
        TitleFont.Name = 'Tahoma'
        TitleFont.Style = [fsBold]
        OnDrawColumnCell = DBGrid1DrawColumnCell
        Columns = <
          item
            FieldName = 'fio'
            Title.Alignment = taCenter
            Title.Caption = 'Фамилия И. О.'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 208
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd1'
            Title.Alignment = taCenter
            Title.Caption = '1'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd2'
            Title.Alignment = taCenter
            Title.Caption = '2'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd3'
            Title.Alignment = taCenter
            Title.Caption = '3'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd4'
            Title.Alignment = taCenter
            Title.Caption = '4'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd5'
            Title.Alignment = taCenter
            Title.Caption = '5'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd6'
            Title.Alignment = taCenter
            Title.Caption = '6'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd7'
            Title.Alignment = taCenter
            Title.Caption = '7'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd8'
            Title.Alignment = taCenter
            Title.Caption = '8'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd9'
            Title.Alignment = taCenter
            Title.Caption = '9'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd10'
            Title.Alignment = taCenter
            Title.Caption = '10'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd11'
            Title.Alignment = taCenter
            Title.Caption = '11'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd12'
            Title.Alignment = taCenter
            Title.Caption = '12'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd13'
            Title.Alignment = taCenter
            Title.Caption = '13'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd14'
            Title.Alignment = taCenter
            Title.Caption = '14'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd15'
            Title.Alignment = taCenter
            Title.Caption = '15'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd16'
            Title.Alignment = taCenter
            Title.Caption = '16'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd17'
            Title.Alignment = taCenter
            Title.Caption = '17'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd18'
            Title.Alignment = taCenter
            Title.Caption = '18'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd19'
            Title.Alignment = taCenter
            Title.Caption = '19'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd20'
            Title.Alignment = taCenter
            Title.Caption = '20'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd21'
            Title.Alignment = taCenter
            Title.Caption = '21'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd22'
            Title.Alignment = taCenter
            Title.Caption = '22'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd23'
            Title.Alignment = taCenter
            Title.Caption = '23'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd24'
            Title.Alignment = taCenter
            Title.Caption = '24'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd25'
            Title.Alignment = taCenter
            Title.Caption = '25'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd26'
            Title.Alignment = taCenter
            Title.Caption = '26'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd27'
            Title.Alignment = taCenter
            Title.Caption = '27'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd28'
            Title.Alignment = taCenter
            Title.Caption = '28'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd29'
            Title.Alignment = taCenter
            Title.Caption = '29'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd30'
            Title.Alignment = taCenter
            Title.Caption = '30'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd31'
            Title.Alignment = taCenter
            Title.Caption = '31'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            Color = 16770273
            FieldName = 'summ'
            Font.Charset = DEFAULT_CHARSET
            Font.Color = clWindowText
            Font.Height = -11
            Font.Name = 'Tahoma'
            Font.Style = [fsBold]
            Title.Alignment = taCenter
            Title.Caption = 'Итого'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 47
            Visible = True
          end>
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Смена №2'
      object DBGrid2: TDBGridEh
        Left = 0
        Top = 0
        Width = 932
        Height = 451
        Align = alClient
        DataSource = DataSource2
        DrawMemoText = True
        DefaultDrawing = False
        Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgCancelOnExit]
        ReadOnly = True
        TabOrder = 0
        TitleFont.Charset = DEFAULT_CHARSET
        TitleFont.Color = clWindowText
        TitleFont.Height = -11
        TitleFont.Name = 'Tahoma'
        TitleFont.Style = [fsBold]
        OnDrawColumnCell = DBGrid1DrawColumnCell
        Columns = <
          item
            FieldName = 'fio'
            Title.Alignment = taCenter
            Title.Caption = 'Фамилия И. О.'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 208
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd1'
            Title.Alignment = taCenter
            Title.Caption = '1'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd2'
            Title.Alignment = taCenter
            Title.Caption = '2'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd3'
            Title.Alignment = taCenter
            Title.Caption = '3'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd4'
            Title.Alignment = taCenter
            Title.Caption = '4'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd5'
            Title.Alignment = taCenter
            Title.Caption = '5'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd6'
            Title.Alignment = taCenter
            Title.Caption = '6'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd7'
            Title.Alignment = taCenter
            Title.Caption = '7'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd8'
            Title.Alignment = taCenter
            Title.Caption = '8'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd9'
            Title.Alignment = taCenter
            Title.Caption = '9'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd10'
            Title.Alignment = taCenter
            Title.Caption = '10'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd11'
            Title.Alignment = taCenter
            Title.Caption = '11'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd12'
            Title.Alignment = taCenter
            Title.Caption = '12'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd13'
            Title.Alignment = taCenter
            Title.Caption = '13'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd14'
            Title.Alignment = taCenter
            Title.Caption = '14'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd15'
            Title.Alignment = taCenter
            Title.Caption = '15'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd16'
            Title.Alignment = taCenter
            Title.Caption = '16'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd17'
            Title.Alignment = taCenter
            Title.Caption = '17'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd18'
            Title.Alignment = taCenter
            Title.Caption = '18'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd19'
            Title.Alignment = taCenter
            Title.Caption = '19'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd20'
            Title.Alignment = taCenter
            Title.Caption = '20'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd21'
            Title.Alignment = taCenter
            Title.Caption = '21'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd22'
            Title.Alignment = taCenter
            Title.Caption = '22'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd23'
            Title.Alignment = taCenter
            Title.Caption = '23'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd24'
            Title.Alignment = taCenter
            Title.Caption = '24'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd25'
            Title.Alignment = taCenter
            Title.Caption = '25'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd26'
            Title.Alignment = taCenter
            Title.Caption = '26'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd27'
            Title.Alignment = taCenter
            Title.Caption = '27'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd28'
            Title.Alignment = taCenter
            Title.Caption = '28'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd29'
            Title.Alignment = taCenter
            Title.Caption = '29'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd30'
            Title.Alignment = taCenter
            Title.Caption = '30'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd31'
            Title.Alignment = taCenter
            Title.Caption = '31'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            Color = 16770273
            FieldName = 'summ'
            Font.Charset = DEFAULT_CHARSET
            Font.Color = clWindowText
            Font.Height = -11
            Font.Name = 'Tahoma'
            Font.Style = [fsBold]
            Title.Alignment = taCenter
            Title.Caption = 'Итого'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 47
            Visible = True
          end>
      end
    end
    object TabSheet3: TTabSheet
      Caption = 'Смена №3'
      object DBGrid3: TDBGridEh
        Left = 0
        Top = 0
        Width = 932
        Height = 451
        Align = alClient
        DataSource = DataSource3
        DrawMemoText = True
        DefaultDrawing = False
        Options = [dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgCancelOnExit]
        ReadOnly = True
        TabOrder = 0
        TitleFont.Charset = DEFAULT_CHARSET
        TitleFont.Color = clWindowText
        TitleFont.Height = -11
        TitleFont.Name = 'Tahoma'
        TitleFont.Style = [fsBold]
        OnDrawColumnCell = DBGrid1DrawColumnCell
        Columns = <
          item
            FieldName = 'fio'
            Title.Alignment = taCenter
            Title.Caption = 'Фамилия И. О.'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 208
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd1'
            Title.Alignment = taCenter
            Title.Caption = '1'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd2'
            Title.Alignment = taCenter
            Title.Caption = '2'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd3'
            Title.Alignment = taCenter
            Title.Caption = '3'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd4'
            Title.Alignment = taCenter
            Title.Caption = '4'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd5'
            Title.Alignment = taCenter
            Title.Caption = '5'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd6'
            Title.Alignment = taCenter
            Title.Caption = '6'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd7'
            Title.Alignment = taCenter
            Title.Caption = '7'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd8'
            Title.Alignment = taCenter
            Title.Caption = '8'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd9'
            Title.Alignment = taCenter
            Title.Caption = '9'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd10'
            Title.Alignment = taCenter
            Title.Caption = '10'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd11'
            Title.Alignment = taCenter
            Title.Caption = '11'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd12'
            Title.Alignment = taCenter
            Title.Caption = '12'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd13'
            Title.Alignment = taCenter
            Title.Caption = '13'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd14'
            Title.Alignment = taCenter
            Title.Caption = '14'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd15'
            Title.Alignment = taCenter
            Title.Caption = '15'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd16'
            Title.Alignment = taCenter
            Title.Caption = '16'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd17'
            Title.Alignment = taCenter
            Title.Caption = '17'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd18'
            Title.Alignment = taCenter
            Title.Caption = '18'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd19'
            Title.Alignment = taCenter
            Title.Caption = '19'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd20'
            Title.Alignment = taCenter
            Title.Caption = '20'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd21'
            Title.Alignment = taCenter
            Title.Caption = '21'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd22'
            Title.Alignment = taCenter
            Title.Caption = '22'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd23'
            Title.Alignment = taCenter
            Title.Caption = '23'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd24'
            Title.Alignment = taCenter
            Title.Caption = '24'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd25'
            Title.Alignment = taCenter
            Title.Caption = '25'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd26'
            Title.Alignment = taCenter
            Title.Caption = '26'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd27'
            Title.Alignment = taCenter
            Title.Caption = '27'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd28'
            Title.Alignment = taCenter
            Title.Caption = '28'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd29'
            Title.Alignment = taCenter
            Title.Caption = '29'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd30'
            Title.Alignment = taCenter
            Title.Caption = '30'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            FieldName = 'd31'
            Title.Alignment = taCenter
            Title.Caption = '31'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 20
            Visible = True
          end
          item
            Alignment = taCenter
            Color = 16770273
            FieldName = 'summ'
            Font.Charset = DEFAULT_CHARSET
            Font.Color = clWindowText
            Font.Height = -11
            Font.Name = 'Tahoma'
            Font.Style = [fsBold]
            Title.Alignment = taCenter
            Title.Caption = 'Итого'
            Title.Font.Charset = DEFAULT_CHARSET
            Title.Font.Color = clWindowText
            Title.Font.Height = -11
            Title.Font.Name = 'Tahoma'
            Title.Font.Style = [fsBold]
            Width = 47
            Visible = True
          end>
      end
    end
  end
  object Panel2: TPanel
    Left = 0
    Top = 479
    Width = 940
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button6: TButton
      Left = 8
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Печать'
      OnClick = Button6Click
      TabOrder = 0
    end
    object ComboBox1: TDBComboBoxEh
      Left = 120
      Top = 10
      Width = 120
      Height = 21
      LimitTextToListValues = True
      TabOrder = 1
      OnChange = ComboBox1Change
      Items.Strings = (
        'Январь'
        'Февраль'
        'Март'
        'Апрель'
        'Май'
        'Июнь'
        'Июль'
        'Август'
        'Сентябрь'
        'Октябрь'
        'Ноябрь'
        'Декабрь')
    end
    object ComboBox2: TDBComboBoxEh
      Left = 248
      Top = 10
      Width = 70
      Height = 21
      LimitTextToListValues = True
      TabOrder = 2
      OnChange = ComboBox1Change
    end
    object Button5: TButton
      Left = 330
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Обновить'
      OnClick = Button5Click
      TabOrder = 3
    end
    object Button4: TButton
      Left = 847
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Выход'
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 4
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.H_Tabel_1
    Left = 740
    Top = 120
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.H_Tabel_2
    Left = 780
    Top = 120
  end
  object DataSource3: TDataSource
    DataSet = DataModule6.H_Tabel_3
    Left = 820
    Top = 120
  end
  object dt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end>
    SQL.Strings = (
      ' select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;')
    Left = 740
    Top = 180
  end
end
